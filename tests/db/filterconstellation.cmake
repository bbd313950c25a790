# The constellation step of the filter test on texts of every length.
vyr_test(test_db_filterconstellation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/filterconstellation_test.cpp LIBS vyr_chart)
