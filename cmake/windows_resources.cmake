# The manifest and the version resource of every Windows program, compiled
# by mingw-w64's resource compiler (windres, CMAKE_RC_COMPILER) from
# packaging/windows/: vx_windows_resources(program "description" file-name).
enable_language(RC)
set(vx_resources ${CMAKE_BINARY_DIR}/resources)
set(VX_VERSION_QUAD "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(VX_VERSION_QUAD_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/vorlix.manifest ${vx_resources}/vorlix.manifest @ONLY)
set(VX_MANIFEST ${vx_resources}/vorlix.manifest)

function(vx_windows_resources program description file)
  set(VX_PROGRAM ${program})
  set(VX_PROGRAM_DESCRIPTION ${description})
  set(VX_PROGRAM_FILE ${file})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${vx_resources}/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${vx_resources}/${program}.rc)
  set_source_files_properties(${vx_resources}/${program}.rc PROPERTIES OBJECT_DEPENDS ${VX_MANIFEST})
endfunction()
