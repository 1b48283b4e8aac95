# robo_warnings(target): the warning set every target of the project builds with.
function(robo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -ffp-contract=off)
  if(ROBO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
