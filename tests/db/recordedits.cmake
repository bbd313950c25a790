# The detail dialogs' record work, checked with vyrlume-db verify and python3-dbf.
vyr_test(test_db_recordedits SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/recordedits_test.cpp LIBS vyr_db)
find_program(VYR_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
target_compile_definitions(test_db_recordedits PRIVATE VYR_PYTHON="${VYR_SYSTEM_PYTHON}")
add_dependencies(test_db_recordedits vyrlume-db)
