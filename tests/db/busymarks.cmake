# The busy marks' claims, from several threads at once.
vyr_test(test_db_busymarks SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/busymarks_test.cpp LIBS vyr_db)
