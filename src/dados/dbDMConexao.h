#pragma once
// TDMConexao: the application's PostgreSQL connection DBPostgres and the
// datasets that several parts of the program share. Creating the module opens
// nothing: the login configures and connects DBPostgres, and every dataset
// opens on demand.
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"

#include <QObject>

class TDMConexao : public QObject {
    Q_OBJECT
public:
    explicit TDMConexao(QObject* owner = nullptr);
    ~TDMConexao() override;

    TConexao* DBPostgres;
    // Issuing company with its city, tax regime and CRT (cached updates,
    // server defaults on append).
    TConsulta* TabEmitente;
    // The employee of the login (usuario and senha bound as parameters).
    TConsulta* QFuncionarioLogado;
    // One row of options over configuracao and configuracao2.
    TConsulta* QConfiguracao;
    TConsulta* QConfiguracaoFormulario;
    TConsulta* QListasFormulario;
    TConsulta* QInsereHistoricoRegistro;
    // No statement of its own; callers set it.
    TConsulta* QExecutaComando;
    TConsulta* QCamposOrdenacao;
    TConsulta* QDadosPAF;
};

extern TDMConexao* DMConexao;

// Name the application's connection shows to the server.
inline constexpr const char* NomeAplicacaoConexao = "PavikRetaguarda";

// The select list of QConfiguracao (c1 = configuracao, c2 = configuracao2).
extern const char* const ColunasConfiguracao;
