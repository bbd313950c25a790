# The plan of a night over small object lists and a small log.
vyr_test(test_db_tonight SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tonight_test.cpp LIBS vyr_db)
