# Each layer's library exposes its own headers alone, as "<layer>/<file>.h": its include root is
# a folder of the build tree that holds nothing but a link, named after the layer, to the layer's
# source folder. An include of another layer's header then builds only in a target that links
# that layer, so the build refuses one that runs against help/ -> game/ -> ui/ <- desktop/.
# The link keeps each header beside its source, where it is edited, with nothing copied to go
# stale; a header reached through it is the file itself.

# The include root that holds only <layer>/, made at configure time.
function(korravane_include_root layer out)
    set(root ${PROJECT_BINARY_DIR}/include/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${root}/${layer} SYMBOLIC)
    set(${out} ${root} PARENT_SCOPE)
endfunction()

# Gives a layer's library its own headers, and the targets that link it those headers too.
function(korravane_layer target layer)
    korravane_include_root(${layer} root)
    target_include_directories(${target} PUBLIC ${root})
endfunction()
