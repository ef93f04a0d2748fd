# JUCE's modules compiled once into one static library (juce_lib) that the
# framework, the display, the program and the tests all link, instead of every
# target compiling the modules again.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
# Debian removes the codecs JUCE would otherwise bundle.
pkg_check_modules(JUCE_CODECS REQUIRED IMPORTED_TARGET libpng libjpeg zlib flac vorbis vorbisfile vorbisenc ogg)

add_library(juce_lib STATIC)
target_link_libraries(juce_lib
  PRIVATE
    juce::juce_core juce::juce_events juce::juce_data_structures
    juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
    juce::juce_audio_basics juce::juce_audio_devices juce::juce_audio_formats
    juce::juce_audio_processors juce::juce_audio_utils
  PUBLIC
    juce::juce_recommended_config_flags
    PkgConfig::JUCE_CODECS)
target_compile_definitions(juce_lib
  PUBLIC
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
    JUCE_USE_OGGVORBIS=1
  INTERFACE
    $<TARGET_PROPERTY:juce_lib,COMPILE_DEFINITIONS>)
target_include_directories(juce_lib SYSTEM INTERFACE
  $<TARGET_PROPERTY:juce_lib,INCLUDE_DIRECTORIES>)
set_target_properties(juce_lib PROPERTIES POSITION_INDEPENDENT_CODE ON)

if(SDKDEMO_SANITIZE MATCHES "undefined")
  # JUCE's FLAC reader scales negative samples with a left shift: defined since C++20 and what
  # the compiler does, so that one check stays for our code only.
  get_target_property(juce_formats_sources juce::juce_audio_formats INTERFACE_SOURCES)
  set_source_files_properties(${juce_formats_sources} TARGET_DIRECTORY juce_lib
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=shift-base)
endif()
