# cmake -DBUILD=... -DNAME=... -DVERSION=... -DMAKENSIS=... -DINSTALLER=...
#   -P package.cmake: the Windows build installed into a folder of its own,
# then zipped as NAME.zip and made into the installer NAME-setup.exe, both
# in BUILD.
set(stage ${BUILD}/package)
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${stage}/${NAME}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${BUILD}/${NAME}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${BUILD}/${NAME}.zip --format=zip ${NAME}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Made ${BUILD}/${NAME}.zip")
if(NOT MAKENSIS)
  message(WARNING "makensis not found (Debian: nsis): no installer made")
  return()
endif()
execute_process(COMMAND ${MAKENSIS} -V2 -DVERSION=${VERSION} -DFILES=${stage}/${NAME}
                        -DOUTFILE=${BUILD}/${NAME}-setup.exe ${INSTALLER}
                COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Made ${BUILD}/${NAME}-setup.exe")
