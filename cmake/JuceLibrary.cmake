# JUCE's modules compiled once, in two static libraries instead of every target compiling
# the modules again:
#   juce_base  core, events, data structures and the audio readers: the command line, the
#              Python module, the file decoder and the tests without a window. Nothing in it
#              opens a display or a sound card, so what links only this needs no GUI library.
#   juce_lib   the window's modules (graphics, GUI, devices, processors, utils) on top of
#              juce_base, for the program, the display and the parameter framework.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
# Debian removes the codecs JUCE would otherwise bundle.
pkg_check_modules(JUCE_CODECS REQUIRED IMPORTED_TARGET libpng libjpeg zlib flac vorbis vorbisfile vorbisenc ogg)
# The audio readers' codecs alone: the base library decodes, it draws no images.
pkg_check_modules(JUCE_AUDIO_CODECS REQUIRED IMPORTED_TARGET zlib flac vorbis vorbisfile vorbisenc ogg)

set(SDKDEMO_JUCE_BASE_MODULES juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats)
set(SDKDEMO_JUCE_GUI_MODULES juce_graphics juce_gui_basics juce_gui_extra juce_audio_devices
    juce_audio_processors juce_audio_utils)

set(SDKDEMO_JUCE_DEFINITIONS
  JUCE_STANDALONE_APPLICATION=1
  # MP3 comes from libmpg123 (core/io/formats), which honours the encoder delay.
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_PLUGINHOST_VST3=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1)

add_library(juce_base STATIC)
# Installed with the SDK (the file decoder needs it): JUCE's headers and flags stay in this
# build, an installed copy needs only the system libraries below.
list(TRANSFORM SDKDEMO_JUCE_BASE_MODULES PREPEND juce:: OUTPUT_VARIABLE juce_base_targets)
target_link_libraries(juce_base
  PRIVATE "$<BUILD_INTERFACE:${juce_base_targets}>"
  PUBLIC $<BUILD_INTERFACE:juce::juce_recommended_config_flags> PkgConfig::JUCE_AUDIO_CODECS
         "$<INSTALL_INTERFACE:pthread;dl;rt>")
target_compile_definitions(juce_base
  PRIVATE ${SDKDEMO_JUCE_DEFINITIONS}
  INTERFACE $<BUILD_INTERFACE:$<TARGET_PROPERTY:juce_base,COMPILE_DEFINITIONS>>)
target_include_directories(juce_base SYSTEM INTERFACE $<BUILD_INTERFACE:$<TARGET_PROPERTY:juce_base,INCLUDE_DIRECTORIES>>)
set_target_properties(juce_base PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The window's modules take their own sources and usage requirements only: linking their
# module targets would compile the base modules a second time into this archive. The base
# modules' code reads no GUI module's availability on Linux, so both halves agree.
add_library(juce_lib STATIC)
target_link_libraries(juce_lib PUBLIC juce_base PkgConfig::JUCE_CODECS)
foreach(module ${SDKDEMO_JUCE_GUI_MODULES})
  get_target_property(module_sources juce::${module} INTERFACE_SOURCES)
  target_sources(juce_lib PRIVATE ${module_sources})
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_target_property(values juce::${module} INTERFACE_${property})
    if(values)
      set_property(TARGET juce_lib APPEND PROPERTY ${property} ${values})
      set_property(TARGET juce_lib APPEND PROPERTY INTERFACE_${property} ${values})
    endif()
  endforeach()
  get_target_property(module_links juce::${module} INTERFACE_LINK_LIBRARIES)
  foreach(link ${module_links})
    string(REGEX REPLACE "^juce::" "" link_name "${link}")
    if(NOT link_name IN_LIST SDKDEMO_JUCE_BASE_MODULES AND NOT link_name IN_LIST SDKDEMO_JUCE_GUI_MODULES)
      target_link_libraries(juce_lib PUBLIC ${link})
    endif()
  endforeach()
endforeach()
set_target_properties(juce_lib PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The includes of the GUI modules come in as system headers like the base modules'.
get_target_property(juce_gui_includes juce_lib INTERFACE_INCLUDE_DIRECTORIES)
set_property(TARGET juce_lib APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${juce_gui_includes})

if(SDKDEMO_SANITIZE MATCHES "undefined")
  # JUCE's FLAC reader scales negative samples with a left shift: defined since C++20 and what
  # the compiler does, so that one check stays for our code only.
  get_target_property(juce_formats_sources juce::juce_audio_formats INTERFACE_SOURCES)
  set_source_files_properties(${juce_formats_sources} TARGET_DIRECTORY juce_base
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=shift-base)
endif()
