# Run by CPack on the staged files before packing them.
find_program(BRV_STRIP strip REQUIRED)
foreach(program brv brv-report)
  execute_process(COMMAND ${BRV_STRIP} --remove-section=.comment --remove-section=.note
                          ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
