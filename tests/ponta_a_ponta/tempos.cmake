# Read by ctest after the discovered cases of test_ponta_a_ponta: the cases
# that keep the program under a locked table or stopped for half a minute
# and more may run 120 s instead of 60 (a name not found is ignored).
foreach(_caso
    CatracaRedeRealPontaAPonta.ProgramaParadoNaoLiberaDepoisOCartaoAntigo
    CatracaRedeRealPontaAPonta.MesaBloqueadaPorMeioMinutoNaoAcumulaSessoes)
  set_tests_properties(${_caso} PROPERTIES TIMEOUT 120)
endforeach()
