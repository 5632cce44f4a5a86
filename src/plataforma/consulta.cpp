// The dataset: construction, its connection, the statement text and its
// parameters. The rest of the class lives in files of one concern each:
// consultaabertura.cpp (open, close, execute), consultanavegacao.cpp (the
// current row and moves), consultaedicao.cpp (states, editing and cached
// updates), consultarefresh.cpp (reading the rows again), consultavisao.cpp
// (client filter, sort and the bound controls' view); fields and their
// catalog data in campoconsulta.cpp, the filter language in
// filtroconsulta.cpp, the view of filtered and sorted rows in
// linhasconsulta.cpp and the statements that write rows in
// gravacaoconsulta.cpp.
#include "plataforma/consulta.h"

#include "plataforma/consultainterno.h"
#include "plataforma/excecao.h"
#include "plataforma/textosql.h"

using namespace ConsultaInterno;

// ---------------------------------------------------------------------------
// TConsulta: statement and parameters
// ---------------------------------------------------------------------------

TConsulta::TConsulta(QObject* parent) : QObject(parent) {}

TConsulta::TConsulta(TConexao* conexao, QObject* parent) : QObject(parent) { SetConnection(conexao); }

TConsulta::~TConsulta() {
    descartaPreparo();
}

void TConsulta::SetConnection(TConexao* c) {
    if (c == conexao_) return;
    Close();
    descartaPreparo();
    if (conexao_) disconnect(conexao_, nullptr, this, nullptr);
    conexao_ = c;
    catalogo_ = nullptr;
    if (c) connect(c, &TConexao::AntesDeDesconectar, this, [this] { descartaPreparo(); catalogo_ = nullptr; });
}

void TConsulta::descartaPreparo() {
    preparada_.reset();
    textoPreparado_.clear();
    ordemPreparada_.clear();
    textoNumerado_.clear();
    numeradoUtf8_.clear();
    nomesNumerados_.clear();
}

void TConsulta::SetSQL(const QString& sql) {
    Close();
    sql_ = sql;
    descartaPreparo();
    catalogo_ = nullptr;
    reconstroiParametros();
}

void TConsulta::SQLAdd(const QString& linha) {
    SetSQL(sql_.isEmpty() ? linha : sql_ + QLatin1Char('\n') + linha);
}

void TConsulta::reconstroiParametros() {
    std::vector<std::unique_ptr<TParametro>> novos;
    for (const QString& nome : TextoSQL::NomesParametros(sql_)) {
        std::unique_ptr<TParametro> p;
        for (auto& antigo : params_)
            if (antigo && antigo->Name().compare(nome, Qt::CaseInsensitive) == 0) p = std::move(antigo);
        if (!p) p = std::make_unique<TParametro>(nome);
        novos.push_back(std::move(p));
    }
    params_ = std::move(novos);
}

TParametro* TConsulta::FindParam(const QString& nome) {
    for (auto& p : params_)
        if (p->Name().compare(nome, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

TParametro& TConsulta::ParamByName(const QString& nome) {
    if (TParametro* p = FindParam(nome)) return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(nome));
}

void TConsulta::DeleteWhere() { SetSQL(TextoSQL::RemoveWhere(sql_)); }
void TConsulta::AddWhere(const QString& condicao) { SetSQL(TextoSQL::AdicionaWhere(sql_, condicao)); }
void TConsulta::SetOrderBy(const QString& ordem) { SetSQL(TextoSQL::DefineOrderBy(sql_, ordem)); }

void TConsulta::SetUpdatingTable(const QString& t) {
    tabelaAtualizacao_ = t;
    catalogo_ = nullptr;
}
