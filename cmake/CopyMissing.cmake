# Copies every file of SRC into DST unless DST already has it: a rebuild never overwrites
# a user's tables, log or profile.
# A table (.dbf) and its production index (.mdx) go together or not at all: the shipped
# index beside a table the user changed would not find the user's records, and the shipped
# table beside the user's index would be no better. When DST holds only one of the two,
# neither is copied and a line says so; the program then offers to build the index.
cmake_policy(SET CMP0057 NEW)  # IN_LIST in script mode
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
# What DST held before this run: a partner copied a moment ago is no user's file.
set(had "")
foreach(f ${files})
  if(EXISTS ${DST}/${f})
    list(APPEND had ${f})
  endif()
endforeach()
foreach(f ${files})
  if(${f} IN_LIST had)
    continue()
  endif()
  string(REGEX MATCH "^(.*)\\.(dbf|mdx|DBF|MDX)$" pair "${f}")
  if(pair)
    set(base ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_2 MATCHES "^[dD]")
      set(partner_ext mdx)
    else()
      set(partner_ext dbf)
    endif()
    if(CMAKE_MATCH_2 MATCHES "^[A-Z]")
      string(TOUPPER ${partner_ext} partner_ext)
    endif()
    set(partner ${base}.${partner_ext})
    if(EXISTS ${SRC}/${partner} AND ${partner} IN_LIST had)
      if(partner_ext MATCHES "^[dD]")
        message("${DST}/${f} is missing: the shipped index is not copied beside your own ${partner}; "
                "Vyrlume offers to build the index at its start (Database / Reindex Data Files).")
      else()
        message("${DST}/${f} is missing: the shipped table is not copied beside your own ${partner}; "
                "move ${DST}/${partner} away to get the shipped table and its index.")
      endif()
      continue()
    endif()
  endif()
  get_filename_component(dir ${DST}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${SRC}/${f} DESTINATION ${dir})
endforeach()
