# The installable SDK: the engine libraries (static, position independent), the public
# headers, the CMake package Lumo (targets lumo::core, lumo::io, ...) and lumo.pc.
#   cmake --install build --prefix /opt/lumo
# The set is self-contained: with the file decoder (built with the program's libraries)
# comes its JUCE base archive; its system libraries are found through pkg-config.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# target, name in the package; dependencies before their users (lumo.pc lists them reversed).
set(lumo_sdk_libraries
  dsp:dsp music_theory:music_theory beat_results:beat_results beat_engine:beat_engine
  chord_engine:chord_engine analysis_core:core)
if(TARGET analysis_core_io)
  set(LUMO_WITH_IO ON)
  list(APPEND lumo_sdk_libraries juce_base:juce_base audio_formats:audio_formats analysis_core_io:io)
else()
  set(LUMO_WITH_IO OFF)
endif()

# The headers a program using the SDK includes, and what they include in turn.
set(lumo_public_headers
  core/AnalysisCore.h core/ChordAnalysis.h core/DecodeSettings.h core/StoredBeats.h core/ChromaFrames.h
  core/AnalysisSettings.h core/ChordChart.h core/AudioFileTypes.h core/StoredAnalysis.h
  music_theory/ChordSymbol.h)
if(LUMO_WITH_IO)
  list(APPEND lumo_public_headers core/io/AudioFileDecoder.h)
endif()

set(lumo_export_targets)
set(lumo_pc_libs)
foreach(entry ${lumo_sdk_libraries})
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 target)
  list(GET entry 1 name)
  list(APPEND lumo_export_targets ${target})
  add_library(lumo::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set_target_properties(${target} PROPERTIES OUTPUT_NAME lumo_${name} POSITION_INDEPENDENT_CODE ON)
    list(PREPEND lumo_pc_libs -llumo_${name})
  endif()
endforeach()

install(TARGETS ${lumo_export_targets} EXPORT LumoTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT sdk
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lumo)
foreach(header ${lumo_public_headers})
  # A renamed or removed header shows here, not first when someone installs.
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
    message(FATAL_ERROR "${header} is in the SDK's header list (cmake/LumoInstall.cmake) but not in the tree")
  endif()
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lumo/${folder} COMPONENT sdk)
endforeach()

set(lumo_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Lumo)
install(EXPORT LumoTargets NAMESPACE lumo:: DESTINATION ${lumo_cmake_dir} COMPONENT sdk)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/LumoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/LumoConfig.cmake INSTALL_DESTINATION ${lumo_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/LumoConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/LumoConfig.cmake ${PROJECT_BINARY_DIR}/LumoConfigVersion.cmake
        DESTINATION ${lumo_cmake_dir} COMPONENT sdk)

# lumo.pc finds its prefix from where it lies, so the installed tree can move.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(LUMO_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(LUMO_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH lumo_pc_up /x/${CMAKE_INSTALL_LIBDIR}/pkgconfig /x)
  string(REGEX REPLACE "/$" "" lumo_pc_up "${lumo_pc_up}")
  set(LUMO_PC_PREFIX "\${pcfiledir}/${lumo_pc_up}")
  set(LUMO_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
string(REPLACE ";" " " LUMO_PC_LIBS "${lumo_pc_libs}")
if(LUMO_WITH_IO)
  set(LUMO_PC_REQUIRES "libmpg123 zlib flac vorbis vorbisfile vorbisenc ogg")
  string(APPEND LUMO_PC_LIBS " -lpthread -ldl -lrt")
else()
  set(LUMO_PC_REQUIRES "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/lumo.pc.in ${PROJECT_BINARY_DIR}/lumo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/lumo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT sdk)
