# The query list fill over small tables, every sequence.
vyr_test(test_db_querylist SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/querylist_test.cpp LIBS vyr_db)
