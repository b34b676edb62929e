/* Memory map of the emulated MPS2 board with the AN386 (Cortex-M4) image: code and constants
   in SSRAM1 at 0, data, stack and the first heap in SSRAM2/3 at 0x20000000, and the 16 MB
   PSRAM at 0x21000000 as the rest of the heap. The vector table comes first. */
MEMORY {
  CODE (rx)  : ORIGIN = 0x00000000, LENGTH = 4M
  RAM  (rwx) : ORIGIN = 0x20000000, LENGTH = 4M
  PSRAM (rwx): ORIGIN = 0x21000000, LENGTH = 16M
}
ENTRY(Reset_Handler)
STACK_SIZE = 256K;
SECTIONS {
  .text : {
    KEEP(*(.isr_vector))
    *(.text .text.*)
    *(.rodata .rodata.*)
    KEEP(*(.init)) KEEP(*(.fini))
    . = ALIGN(4);
    __preinit_array_start = .; KEEP(*(.preinit_array)) __preinit_array_end = .;
    __init_array_start = .; KEEP(*(SORT(.init_array.*))) KEEP(*(.init_array)) __init_array_end = .;
    __fini_array_start = .; KEEP(*(SORT(.fini_array.*))) KEEP(*(.fini_array)) __fini_array_end = .;
  } > CODE
  .ARM.extab : { *(.ARM.extab* .gnu.linkonce.armextab.*) } > CODE
  .ARM.exidx : { __exidx_start = .; *(.ARM.exidx* .gnu.linkonce.armexidx.*) __exidx_end = .; } > CODE
  .eh_frame : { KEEP(*(.eh_frame)) } > CODE
  . = ALIGN(4);
  __data_load = .;
  .data : AT(__data_load) { __data_start = .; *(.data .data.*) . = ALIGN(4); __data_end = .; } > RAM
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) . = ALIGN(4); __bss_end = .; } > RAM
  .stack (NOLOAD) : { . = ALIGN(8); . += STACK_SIZE; __stack_top = .; } > RAM
  .heap (NOLOAD) : { __heap_start = .; } > PSRAM
  __heap_end = ORIGIN(PSRAM) + LENGTH(PSRAM);
  end = __heap_start;
}
