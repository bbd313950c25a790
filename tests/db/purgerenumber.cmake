# The record numbers a purge of VyrData hands out.
vyr_test(test_db_purgerenumber SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/purgerenumber_test.cpp LIBS vyr_db)
