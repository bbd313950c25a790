# What each field of the two tables may hold, and the date window.
vyr_test(test_db_fieldchecks SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fieldchecks_test.cpp LIBS vyr_db)
