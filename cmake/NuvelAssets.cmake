# Assets converted at build time by the host programs: images (pictor), fonts (glyvex) and
# UTF-8 texts (textor) become C sources of the build tree, compiled into a target.
#
#   nuvel_add_bitmap(<target> <image> [NAME <c-name>] [FORMAT <name-or-number>]
#                    [PALETTE <best|refined|trans|bw|gray4|...|file.GUIPal>] [STREAMED]
#                    [OPTIONS <pictor options>...])
#   nuvel_add_font(<target> NAME <c-name> (FACE <family> | FILE <font file>) HEIGHT <px>
#                  TYPE <STD|AA2|AA4|EXT|EXT_FRM|EXT_AA2|EXT_AA4> [STYLE <style>]
#                  [RANGES <first-last>...] [PATTERN <file>] [XBF])
#   nuvel_add_text(<target> <utf-8 file> [NAME <c-name>])
#   nuvel_add_screens(<target> <description.toml>)          (needs scenor)
#
# What each one defines in C (NAME is the name the application writes):
#   bitmap          GUI_CONST_STORAGE GUI_BITMAP NAME (default bm<image base name>)
#   bitmap STREAMED const unsigned char NAME[], const unsigned NAME_Size (the streamed bitmap's
#                   bytes; default ac<image base name>_dta)
#   font            GUI_CONST_STORAGE GUI_FONT NAME
#   font XBF        const unsigned char NAME[], const unsigned NAME_Size (the external binary font)
#   text            const char NAME[] (the text as UTF-8 C string literals; default ac<base name>)
#   screens         <name>_screens.c and <name>_screens.h as scenor writes them (<name>: the
#                   description's app.name, else its file name without extension); the folder
#                   of the header is added to the target's include path
# The generated file is <binary dir>/nuvel_assets/<NAME>.c, made again when its input (the
# image, a custom palette, the font file, the pattern file, the text), its options or the
# converting program change, and only then. A conversion that fails stops the build with the
# program's message and the input's name.
#
# The programs are looked up once, in this order: the cache variables NUVEL_PICTOR,
# NUVEL_GLYVEX, NUVEL_TEXTOR and NUVEL_SCENOR; the folders of NUVEL_TOOL_HINTS (the installed
# package puts its prefix's bin/ there, the Nuvel build its host build's bin/); the PATH.

set(NUVEL_ASSETS_RUN "${CMAKE_CURRENT_LIST_DIR}/NuvelAssetRun.cmake")

# Finds program TOOL (pictor, glyvex, textor, scenor) into NUVEL_<TOOL>; when it is missing the
# variable holds the path where the host build would put it, so that the conversion fails with
# a clear message instead of configuring failing.
function(_nuvel_find_tool tool)
  string(TOUPPER "${tool}" up)
  if(NOT NUVEL_${up})
    find_program(NUVEL_${up} NAMES ${tool} HINTS ${NUVEL_TOOL_HINTS} NO_CMAKE_FIND_ROOT_PATH
                 DOC "The Nuvel host program ${tool} used to convert assets")
  endif()
endfunction()

# <binary dir>/nuvel_assets/<NAME>.c and its work folder; a second asset of the same name in
# one folder is a configuration error.
function(_nuvel_asset_paths fn name out_var work_var)
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "${fn}: NAME '${name}' is not a C identifier")
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/nuvel_assets")
  if(dir MATCHES ",")
    message(FATAL_ERROR "${fn}: the build folder ${CMAKE_CURRENT_BINARY_DIR} contains a comma, "
      "which the programs' -saveas option cannot take: use a build folder without one")
  endif()
  get_property(seen DIRECTORY PROPERTY NUVEL_ASSET_NAMES)
  if(name IN_LIST seen)
    message(FATAL_ERROR "${fn}: a second asset named '${name}' in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY NUVEL_ASSET_NAMES "${name}")
  set(${out_var} "${dir}/${name}.c" PARENT_SCOPE)
  set(${work_var} "${dir}/.work/${name}" PARENT_SCOPE)
endfunction()

# Writes the job file the runner reads (rewritten only when its content changes, so that a new
# configuration does not convert again) and adds the command and its source to TARGET.
function(_nuvel_asset_command target fn tool out work input job_text)
  string(TOUPPER "${tool}" up)
  set(depends "${input}" "${NUVEL_ASSETS_RUN}" "${work}/job.cmake" ${ARGN})
  if(EXISTS "${NUVEL_${up}}")
    list(APPEND depends "${NUVEL_${up}}")
  endif()
  file(WRITE "${work}/job.cmake.new"
    "set(FN [==[${fn}]==])\nset(TOOL [==[${NUVEL_${up}}]==])\nset(TOOLNAME ${tool})\n"
    "set(INPUT [==[${input}]==])\nset(OUT [==[${out}]==])\nset(WORK [==[${work}]==])\n"
    "${job_text}")
  configure_file("${work}/job.cmake.new" "${work}/job.cmake" COPYONLY)
  file(RELATIVE_PATH rel "${CMAKE_BINARY_DIR}" "${out}")
  add_custom_command(OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" -DJOB=${work}/job.cmake -P "${NUVEL_ASSETS_RUN}"
    DEPENDS ${depends}
    COMMENT "${tool}: ${rel}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()

# The FORMAT numbers of pictor's -saveas, by the names the README's table gives them.
set(_NUVEL_FORMATS
  PAL1 1 PAL2 2 PAL4 4 PAL8 5 RLE4 6 RLE8 7 565 8 M565 9 555 10 M555 11 RLE565 12 RLEM565 13
  RLE32 15 32 16 24 17 RLEALPHA 18 444_12 19 M444_12 20 444_12_1 21 M444_12_1 22 444_16 23
  M444_16 24 A555 25 AM555 26 A565 27 AM565 28 M8888I 29 BOTH32 99)
set(_NUVEL_PALETTES
  bw bw gray4 gray4 gray16 gray16 gray64 gray64 gray256 gray256 111 111 222 222 233 233
  323 323 332 332 8666 8666 rgb rgb best bestpalette trans transpalette)

function(nuvel_add_bitmap target image)
  cmake_parse_arguments(P "STREAMED" "NAME;FORMAT;PALETTE" "OPTIONS" ${ARGN})
  if(P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "nuvel_add_bitmap: unknown arguments: ${P_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(image "${image}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(base "${image}" NAME_WE)
  string(MAKE_C_IDENTIFIER "${base}" base)
  if(NOT P_NAME)
    if(P_STREAMED)
      set(P_NAME "ac${base}_dta")
    else()
      set(P_NAME "bm${base}")
    endif()
  endif()
  set(options ${P_OPTIONS})
  set(extra_depends)
  if(P_PALETTE)
    if(P_PALETTE MATCHES "\\.[Gg][Uu][Ii][Pp][Aa][Ll]$")
      get_filename_component(pal "${P_PALETTE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      list(PREPEND options "-convertintocustompalette${pal}")
      list(APPEND extra_depends "${pal}")
    elseif(P_PALETTE STREQUAL "refined")
      list(PREPEND options -refinepalette1 -convertintobestpalette)
    else()
      list(FIND _NUVEL_PALETTES "${P_PALETTE}" i)
      math(EXPR odd "${i} % 2")
      if(i LESS 0 OR odd)
        message(FATAL_ERROR "nuvel_add_bitmap: PALETTE '${P_PALETTE}' is none of best, refined, "
          "trans, bw, gray4, gray16, gray64, gray256, 111, 222, 233, 323, 332, 8666, rgb or a .GUIPal file")
      endif()
      math(EXPR i "${i} + 1")
      list(GET _NUVEL_PALETTES ${i} p)
      list(PREPEND options "-convertinto${p}")
    endif()
  endif()
  set(format "")
  if(DEFINED P_FORMAT AND NOT P_FORMAT STREQUAL "")
    string(TOUPPER "${P_FORMAT}" f)
    list(FIND _NUVEL_FORMATS "${f}" i)
    math(EXPR odd "${i} % 2")
    if(i GREATER_EQUAL 0 AND NOT odd)
      math(EXPR i "${i} + 1")
      list(GET _NUVEL_FORMATS ${i} format)
    elseif(f MATCHES "^[0-9]+$" AND "${f}" IN_LIST _NUVEL_FORMATS)
      set(format "${f}")
    else()
      message(FATAL_ERROR "nuvel_add_bitmap: FORMAT '${P_FORMAT}' is no format name or number "
        "of the README's FORMAT table")
    endif()
  endif()
  _nuvel_find_tool(pictor)
  _nuvel_asset_paths(nuvel_add_bitmap "${P_NAME}" out work)
  set(kind bitmap)
  if(P_STREAMED)
    set(kind stream)
  endif()
  _nuvel_asset_command(${target} nuvel_add_bitmap pictor "${out}" "${work}" "${image}"
    "set(KIND ${kind})\nset(NAME ${P_NAME})\nset(FORMAT [==[${format}]==])\nset(OPTIONS [==[${options}]==])\n"
    ${extra_depends})
endfunction()

function(nuvel_add_font target)
  cmake_parse_arguments(P "XBF" "NAME;FACE;FILE;HEIGHT;TYPE;STYLE;PATTERN" "RANGES" ${ARGN})
  if(P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "nuvel_add_font: unknown arguments: ${P_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT P_NAME OR "${P_HEIGHT}" STREQUAL "" OR NOT P_TYPE OR (NOT P_FACE AND NOT P_FILE) OR (P_FACE AND P_FILE))
    message(FATAL_ERROR "nuvel_add_font: needs NAME, HEIGHT, TYPE and one of FACE or FILE")
  endif()
  if(NOT P_TYPE MATCHES "^(STD|AA2|AA4|EXT|EXT_FRM|EXT_AA2|EXT_AA4)$")
    message(FATAL_ERROR "nuvel_add_font: TYPE '${P_TYPE}' is none of STD, AA2, AA4, EXT, EXT_FRM, EXT_AA2, EXT_AA4")
  endif()
  if(P_XBF AND P_TYPE MATCHES "^(AA2|AA4)$")
    message(FATAL_ERROR "nuvel_add_font: an external binary font (XBF) cannot be of TYPE ${P_TYPE}")
  endif()
  if(NOT P_HEIGHT MATCHES "^-?[1-9][0-9]*$")
    message(FATAL_ERROR "nuvel_add_font: HEIGHT '${P_HEIGHT}' is no pixel height")
  endif()
  if(NOT P_STYLE)
    set(P_STYLE REGULAR)
  endif()
  set(input "")
  set(face "${P_FACE}")
  set(extra_depends)
  if(P_FILE)
    get_filename_component(input "${P_FILE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(face "${input}")
  endif()
  if(face MATCHES ",")
    message(FATAL_ERROR "nuvel_add_font: the face or file '${face}' contains a comma, which glyvex's -create cannot take")
  endif()
  set(options "-create${face},${P_STYLE},${P_HEIGHT},${P_TYPE},UC16")
  if(P_RANGES OR P_PATTERN)
    list(APPEND options "-enable0-FFFF,0")
  endif()
  foreach(r ${P_RANGES})
    if(NOT r MATCHES "^[0-9A-Fa-f]+-[0-9A-Fa-f]+$")
      message(FATAL_ERROR "nuvel_add_font: range '${r}' is not FIRST-LAST in hexadecimal")
    endif()
    list(APPEND options "-enable${r},1")
  endforeach()
  if(P_PATTERN)
    get_filename_component(pattern "${P_PATTERN}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND options "-readpattern${pattern}")
    list(APPEND extra_depends "${pattern}")
  endif()
  set(kind font)
  if(P_XBF)
    set(kind xbf)
  endif()
  _nuvel_find_tool(glyvex)
  _nuvel_asset_paths(nuvel_add_font "${P_NAME}" out work)
  if(NOT input)
    set(input "${work}/job.cmake")  # a system face: only the options are an input
  endif()
  _nuvel_asset_command(${target} nuvel_add_font glyvex "${out}" "${work}" "${input}"
    "set(KIND ${kind})\nset(NAME ${P_NAME})\nset(FACE [==[${face}]==])\nset(OPTIONS [==[${options}]==])\n"
    ${extra_depends})
endfunction()

function(nuvel_add_text target file)
  cmake_parse_arguments(P "" "NAME" "" ${ARGN})
  if(P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "nuvel_add_text: unknown arguments: ${P_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT P_NAME)
    get_filename_component(base "${file}" NAME_WE)
    string(MAKE_C_IDENTIFIER "${base}" base)
    set(P_NAME "ac${base}")
  endif()
  _nuvel_find_tool(textor)
  _nuvel_asset_paths(nuvel_add_text "${P_NAME}" out work)
  _nuvel_asset_command(${target} nuvel_add_text textor "${out}" "${work}" "${file}"
    "set(KIND text)\nset(NAME ${P_NAME})\n")
endfunction()

# The name scenor gives its outputs: app.name of the description, else the file's stem. Read
# here with a plain scan of the [app] table (a basic string on one line); the conversion checks
# that scenor wrote what was expected and asks for a new configuration when the name changed.
function(_nuvel_screens_name file out_var)
  get_filename_component(name "${file}" NAME_WE)
  if(EXISTS "${file}")
    file(STRINGS "${file}" lines)
    set(in_app FALSE)
    foreach(l IN LISTS lines)
      if(l MATCHES "^[ \t]*\\[([^]]*)\\]")
        string(STRIP "${CMAKE_MATCH_1}" table)
        if(table STREQUAL "app")
          set(in_app TRUE)
        else()
          set(in_app FALSE)
        endif()
      elseif(in_app AND l MATCHES "^[ \t]*name[ \t]*=[ \t]*\"([^\"]*)\"")
        set(name "${CMAKE_MATCH_1}")
      elseif(in_app AND l MATCHES "^[ \t]*name[ \t]*=[ \t]*'([^']*)'")
        set(name "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  set(${out_var} "${name}" PARENT_SCOPE)
endfunction()

function(nuvel_add_screens target description)
  if(ARGN)
    message(FATAL_ERROR "nuvel_add_screens: unknown arguments: ${ARGN}")
  endif()
  get_filename_component(description "${description}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  _nuvel_screens_name("${description}" name)
  _nuvel_find_tool(scenor)
  _nuvel_asset_paths(nuvel_add_screens "${name}_screens" out work)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/nuvel_assets")
  set(header "${dir}/${name}_screens.h")
  set(depfile "${work}/screens.d")
  set(depends "${description}" "${NUVEL_ASSETS_RUN}" "${work}/job.cmake")
  if(EXISTS "${NUVEL_SCENOR}")
    list(APPEND depends "${NUVEL_SCENOR}")
  endif()
  file(WRITE "${work}/job.cmake.new"
    "set(FN nuvel_add_screens)\nset(TOOL [==[${NUVEL_SCENOR}]==])\nset(TOOLNAME scenor)\n"
    "set(INPUT [==[${description}]==])\nset(OUT [==[${out}]==])\nset(WORK [==[${work}]==])\n"
    "set(KIND screens)\nset(NAME ${name})\nset(HEADER [==[${header}]==])\nset(DEPFILE [==[${depfile}]==])\n")
  configure_file("${work}/job.cmake.new" "${work}/job.cmake" COPYONLY)
  file(RELATIVE_PATH rel "${CMAKE_BINARY_DIR}" "${out}")
  # The images and fonts the description names come from scenor's make rule.
  add_custom_command(OUTPUT "${out}" "${header}"
    COMMAND "${CMAKE_COMMAND}" -DJOB=${work}/job.cmake -P "${NUVEL_ASSETS_RUN}"
    DEPENDS ${depends}
    DEPFILE "${depfile}"
    COMMENT "scenor: ${rel}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}" "${header}")
  target_include_directories(${target} PRIVATE "${dir}")
endfunction()
