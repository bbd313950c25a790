# The orbit table: import all or nothing, the latest elements per body, and the plan of them.
vyr_test(test_db_orbittable SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/orbittable_test.cpp LIBS vyr_db)
