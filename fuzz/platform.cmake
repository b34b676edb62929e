# The settings reader of every program: INI files the user (or anything) may have edited.
# Seeds: files as the programs write them, with every value type.
if(TARGET platform_settings)
  nuvel_add_fuzzer(settings_ini SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_ini.cpp LIBS platform_settings RUNS 600)
endif()
