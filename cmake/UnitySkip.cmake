# Sources kept out of unity batches (MIS_UNITY_BUILD): their helpers in the anonymous
# namespace share names with another file's, which a batch would put in one file.
set(MIS_UNITY_SKIP
)
list(TRANSFORM MIS_UNITY_SKIP PREPEND ${CMAKE_SOURCE_DIR}/)
set_source_files_properties(${MIS_UNITY_SKIP} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
