# The small updater of the update tests (product "PavikAtualizacao", version 3).
add_executable(pavik_atualizador_teste ${CMAKE_CURRENT_LIST_DIR}/atualizador.cpp)
pavik_versao_info(pavik_atualizador_teste PRODUCT PavikAtualizacao VERSION 3.0.0.0
                  COMPANY "Pavik" DESCRIPTION "Atualizador de teste")
add_dependencies(test_atualizacao pavik_atualizador_teste)
target_compile_definitions(test_atualizacao PRIVATE
  PAVIK_ATUALIZADOR_TESTE="$<TARGET_FILE:pavik_atualizador_teste>")
# The program itself carries a version block too.
if(TARGET PavikCatraca)
  add_dependencies(test_atualizacao PavikCatraca)
  target_compile_definitions(test_atualizacao PRIVATE PAVIK_PROGRAMA_PRINCIPAL="$<TARGET_FILE:PavikCatraca>")
endif()
