#!/usr/bin/env python3
"""Configures a small project that adds the source tree as a subfolder (without the program,
so JUCE is not needed) and checks that the tree left the parent's build type unset, added no
tests to the parent's, and offers the SDK's targets under their package names.

Usage: subproject_test.py SOURCE_DIR WORK_DIR GENERATOR
"""
import os
import shutil
import subprocess
import sys

source_dir, work, generator = sys.argv[1:4]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
with open(os.path.join(work, "CMakeLists.txt"), "w") as out:
    out.write(f"""cmake_minimum_required(VERSION 3.22)
project(Parent LANGUAGES C CXX)
include(CTest)
add_subdirectory("{source_dir}" lumo)
foreach(target lumo::core lumo::chord_engine lumo::beat_engine)
  if(NOT TARGET ${{target}})
    message(FATAL_ERROR "${{target}} missing")
  endif()
endforeach()
get_property(type CACHE CMAKE_BUILD_TYPE PROPERTY VALUE)
file(WRITE ${{CMAKE_BINARY_DIR}}/build-type.txt "${{type}}")
""")
build = os.path.join(work, "build")
configure = subprocess.run(["cmake", "-S", work, "-B", build, "-G", generator, "-DSDKDEMO_BUILD_APP=OFF"],
                           capture_output=True, text=True)
if configure.returncode != 0:
    sys.exit("the parent project does not configure:\n" + configure.stdout + configure.stderr)
problems = []
with open(os.path.join(build, "build-type.txt")) as text:
    build_type = text.read()
if build_type:
    problems.append(f"the parent's build type was set to '{build_type}'")
listing = subprocess.run(["ctest", "-N"], cwd=build, capture_output=True, text=True).stdout
if "Total Tests: 0" not in listing:
    problems.append("the parent got the tree's tests:\n" + listing)
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
