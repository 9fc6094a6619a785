# Warnings for every target of the tree: corvane_warnings(<target>).
add_library(corvane-warnings INTERFACE)
target_compile_options(corvane-warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wimplicit-fallthrough
    $<$<BOOL:${CORVANE_WERROR}>:-Werror>)

function(corvane_warnings target)
    target_link_libraries(${target} PRIVATE corvane-warnings)
endfunction()
