#pragma once
// TDM1: the turnstile controller's address (first row of configuracao2) and
// the employee code of the last administrator authorisation.
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"

#include <QObject>

class TDM1 : public QObject {
    Q_OBJECT
public:
    explicit TDM1(QObject* owner = nullptr);
    ~TDM1() override;

    // select codconfiguracao, torvex_ip, torvex_porta from configuracao2, on
    // the application's connection.
    TConsulta* QConfiguracao2;
    TCampo* QConfiguracao2codconfiguracao;
    TCampo* QConfiguracao2torvex_ip;
    TCampo* QConfiguracao2torvex_porta;

    int CodFuncionarioLiberacao = 0;

    // The application's connection (DMConexao->DBPostgres).
    TConexao* GetConn() const;

private:
    void DataModuleCreate();
};

extern TDM1* DM1;
