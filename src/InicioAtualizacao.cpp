#include "InicioAtualizacao.h"

#include "atualizacao/atualizasistema.h"
#include "atualizacao/servicoatualizacao.h"
#include "dados/dbDMConexao.h"

void VerificaAtualizacaoNoLogin() {
    if (VerificaAtualizacaoAPI()) ExecutaAtualizador();
}

void ExecutaMigracoes() {
    const TConexao* db = DMConexao->DBPostgres;
    TDadosConexaoBanco c;
    c.servidor = db->Server();
    c.porta = db->Port();
    c.usuario = db->Username();
    c.senha = db->Password();
    c.banco = db->Database();
    AtualizaSistema(c, 0, true, false, false);
}
