# Builds a window probe that declares statement runners itself and expects
# the link to fail with an undefined reference to each of them: the runners
# it names are the data libraries' own and live where a window cannot name.
#   cmake -DBINARY_DIR=<build tree> -DTARGET=<probe> "-DNAMES=<name>|<name>..." -P RunLinkProbe.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${TARGET}
  RESULT_VARIABLE _result
  OUTPUT_VARIABLE _out
  ERROR_VARIABLE _out)
if(_result EQUAL 0)
  message(FATAL_ERROR "the probe ${TARGET} linked: a window reaches a runner it declares itself")
endif()
string(REPLACE "|" ";" _names "${NAMES}")
set(_missing)
foreach(_name ${_names})
  if(NOT _out MATCHES "undefined reference to `${_name}[(']")
    list(APPEND _missing ${_name})
  endif()
endforeach()
if(_missing)
  message(FATAL_ERROR "the probe ${TARGET} failed otherwise than on the runners ${_missing}:\n${_out}")
endif()
message(STATUS "${TARGET}: no runner it declares itself links")
