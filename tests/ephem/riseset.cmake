# Rise, transit and set, twilight and the night, against Swiss Ephemeris' swe_rise_trans.
find_library(VYR_SWE_LIBRARY swe)
find_path(VYR_SWE_INCLUDE swephexp.h)
if(VYR_SWE_LIBRARY AND VYR_SWE_INCLUDE)
  vyr_test(test_ephem_riseset SOURCES riseset_test.cpp LIBS vyr_ephem ${VYR_SWE_LIBRARY})
  target_include_directories(test_ephem_riseset PRIVATE ${VYR_SWE_INCLUDE})
endif()
