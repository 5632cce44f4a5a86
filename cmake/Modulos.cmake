# One static library per folder of src/. The sources of a folder are picked up
# by glob, so adding a file needs no edit here.
# DEPENDE lists the folders' libraries this one really uses (each must be
# declared before it: a folder uses only folders above it); REPASSA those of
# them whose headers its own headers include (they pass on to whoever links
# it); QT the Qt modules and EXTRA the system libraries it uses.
# SUBPASTAS names folders below it whose sources belong to the same library
# (the registration modules keep one folder each).
#
# Headers are reached as "<folder>/<file>.h" through an include folder of the
# library's own (build/inc/<library>/<folder>, links to the folder's entries)
# that only the library and whoever links it see. A dependency not in REPASSA
# and the system libraries are linked privately: their headers stay with the
# library. So a folder sees the folders it links and what those pass on, and
# an include of any other folder fails to compile (tests/CMakeLists.txt
# probes it for each folder).
function(pavik_inclusoes nome pasta raiz)
  set(_inc ${PROJECT_BINARY_DIR}/inc/${nome})
  file(REMOVE_RECURSE ${_inc})
  file(MAKE_DIRECTORY ${_inc}/${pasta})
  file(GLOB _entradas RELATIVE ${raiz}/${pasta} ${raiz}/${pasta}/*)
  foreach(e ${_entradas})
    set(_origem ${raiz}/${pasta}/${e})
    if(IS_DIRECTORY ${_origem})
      # A subfolder with sources of its own that is not one of SUBPASTAS is
      # another library's folder (orm/json): not part of this one.
      file(GLOB _proprias ${_origem}/*.cpp ${_origem}/*.h)
      list(FIND ARGN ${e} _sub)
      if(_proprias AND _sub EQUAL -1)
        continue()
      endif()
    elseif(NOT e MATCHES "\\.(h|inc)$")
      continue()
    endif()
    file(CREATE_LINK ${_origem} ${_inc}/${pasta}/${e} SYMBOLIC)
  endforeach()
endfunction()

function(pavik_modulo nome pasta)
  cmake_parse_arguments(M "" "" "DEPENDE;REPASSA;QT;EXTRA;SUBPASTAS" ${ARGN})
  foreach(d ${M_DEPENDE})
    if(NOT TARGET ${d})
      message(FATAL_ERROR "${nome}: depends on '${d}', which is not a folder declared above it")
    endif()
  endforeach()
  set(_privadas ${M_DEPENDE})
  foreach(d ${M_REPASSA})
    if(NOT d IN_LIST M_DEPENDE)
      message(FATAL_ERROR "${nome}: passes on '${d}', which is not among its DEPENDE")
    endif()
    list(REMOVE_ITEM _privadas ${d})
  endforeach()
  file(GLOB _fontes CONFIGURE_DEPENDS
       ${pasta}/*.cpp ${pasta}/*.h ${pasta}/*.qrc)
  foreach(s ${M_SUBPASTAS})
    file(GLOB _sub CONFIGURE_DEPENDS ${pasta}/${s}/*.cpp ${pasta}/${s}/*.h ${pasta}/${s}/*.qrc)
    list(APPEND _fontes ${_sub})
  endforeach()
  pavik_inclusoes(${nome} ${pasta} ${CMAKE_CURRENT_SOURCE_DIR} ${M_SUBPASTAS})
  set(_qt)
  foreach(q ${M_QT})
    list(APPEND _qt Qt6::${q})
  endforeach()
  if(_fontes)
    add_library(${nome} STATIC ${_fontes})
    target_include_directories(${nome} PUBLIC ${PROJECT_BINARY_DIR}/inc/${nome})
    target_link_libraries(${nome} PUBLIC ${M_REPASSA} ${_qt} PRIVATE ${_privadas} ${M_EXTRA})
  else()
    add_library(${nome} INTERFACE)
    target_include_directories(${nome} INTERFACE ${PROJECT_BINARY_DIR}/inc/${nome})
    target_link_libraries(${nome} INTERFACE ${M_DEPENDE} ${_qt} ${M_EXTRA})
  endif()
endfunction()

# A test executable per folder of tests/: every *.cpp of the folder.
function(pavik_teste nome pasta)
  # PG_PROPRIO: each test process runs on a PostgreSQL server of its own (see
  # tests/apoio/servidorproprio.h): the login lists and visits every database
  # of its server, so these tests must not see the databases other tests
  # create and drop meanwhile. They then run side by side with the rest.
  # LONGOS: a GoogleTest filter of tests that may run 120 s instead (those
  # that wait on a slow network, a locked table or a stopped program);
  # MUITO_LONGOS: of those that run for minutes on purpose (300 s). The long
  # ones are started first, so that they do not make a tail at the end of a
  # run.
  cmake_parse_arguments(T "PG_PROPRIO" "LONGOS;MUITO_LONGOS" "LIBS" ${ARGN})
  file(GLOB _fontes CONFIGURE_DEPENDS ${pasta}/*.cpp ${pasta}/*.h ${pasta}/*.qrc)
  if(NOT _fontes)
    return()
  endif()
  add_executable(${nome} ${_fontes})
  target_link_libraries(${nome} PRIVATE apoio_testes ${T_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${nome} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # Each test carries its executable's name as a label (ctest -L test_modulos)
  # and may run 60 s at most, waits included (120 s those of LONGOS).
  # (One value per property: a list would not survive the discovery.)
  set(_propriedades ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${nome})
  set(_custo 1)
  if(T_PG_PROPRIO)
    list(APPEND _propriedades ENVIRONMENT_MODIFICATION "PAVIK_PG_PROPRIO=set:1")
    # A few seconds each (the program's own start): before the short ones.
    set(_custo 10)
  endif()
  if(NOT T_LONGOS)
    gtest_discover_tests(${nome} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ${_propriedades} TIMEOUT 60 COST ${_custo})
  else()
    set(_curtos "-${T_LONGOS}")
    set(_longos "${T_LONGOS}")
    if(T_MUITO_LONGOS)
      string(APPEND _curtos ":${T_MUITO_LONGOS}")
      string(APPEND _longos "-${T_MUITO_LONGOS}")
    endif()
    gtest_discover_tests(${nome} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${_curtos}"
      PROPERTIES ${_propriedades} TIMEOUT 60 COST ${_custo})
    gtest_discover_tests(${nome} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${_longos}"
      PROPERTIES ${_propriedades} TIMEOUT 120 COST 100)
    if(T_MUITO_LONGOS)
      gtest_discover_tests(${nome} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${T_MUITO_LONGOS}"
        PROPERTIES ${_propriedades} TIMEOUT 300 COST 1000)
    endif()
  endif()
endfunction()
