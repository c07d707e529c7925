set(ZT_MEDIA_DIR ${PROJECT_SOURCE_DIR}/build/media)

# Has tests/media/RECIPE.sh fill ZT_MEDIA_DIR/RECIPE/ before TARGET is linked.
function(zt_use_media target recipe)
    if(NOT TARGET media_${recipe})
        add_custom_target(media_${recipe} COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/make-media ${recipe})
    endif()
    add_dependencies(${target} media_${recipe})
endfunction()
