# One static library per folder of src/. The sources of a folder are picked up
# by glob, so adding a file needs no edit here. A folder may use only the
# folders listed before it (its DEPENDE list).
# SUBPASTAS names folders below it whose sources belong to the same library
# (the registration modules keep one folder each).
function(pavik_modulo nome pasta)
  cmake_parse_arguments(M "" "" "DEPENDE;QT;EXTRA;SUBPASTAS" ${ARGN})
  file(GLOB _fontes CONFIGURE_DEPENDS
       ${pasta}/*.cpp ${pasta}/*.h ${pasta}/*.qrc)
  foreach(s ${M_SUBPASTAS})
    file(GLOB _sub CONFIGURE_DEPENDS ${pasta}/${s}/*.cpp ${pasta}/${s}/*.h ${pasta}/${s}/*.qrc)
    list(APPEND _fontes ${_sub})
  endforeach()
  if(_fontes)
    add_library(${nome} STATIC ${_fontes})
    target_include_directories(${nome} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${nome} PUBLIC ${M_DEPENDE} ${M_EXTRA})
    foreach(q ${M_QT})
      target_link_libraries(${nome} PUBLIC Qt6::${q})
    endforeach()
  else()
    add_library(${nome} INTERFACE)
    target_include_directories(${nome} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${nome} INTERFACE ${M_DEPENDE} ${M_EXTRA})
    foreach(q ${M_QT})
      target_link_libraries(${nome} INTERFACE Qt6::${q})
    endforeach()
  endif()
endfunction()

# A test executable per folder of tests/: every *.cpp of the folder.
function(pavik_teste nome pasta)
  # SERIAL: the tests read the whole server's database list (the login does),
  # so they must not run while other tests create and drop databases.
  cmake_parse_arguments(T "SERIAL" "" "LIBS" ${ARGN})
  file(GLOB _fontes CONFIGURE_DEPENDS ${pasta}/*.cpp ${pasta}/*.h ${pasta}/*.qrc)
  if(NOT _fontes)
    return()
  endif()
  add_executable(${nome} ${_fontes})
  target_link_libraries(${nome} PRIVATE apoio_testes ${T_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${nome} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # Each test carries its executable's name as a label (ctest -L test_modulos)
  # and may run 60 s at most, waits included.
  gtest_discover_tests(${nome}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60 RUN_SERIAL ${T_SERIAL} LABELS ${nome})
endfunction()
