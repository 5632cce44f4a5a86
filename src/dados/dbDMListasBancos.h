#pragma once
// TDMListaBancos: the second connection DBLogin and the datasets of the
// login's company list.
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/metadadosbancos.h"

#include <QObject>

class TDMListaBancos : public QObject {
    Q_OBJECT
public:
    explicit TDMListaBancos(QObject* owner = nullptr);
    ~TDMListaBancos() override;

    TConexao* DBLogin;
    // The server's databases (kind "Databases") over DMConexao->DBPostgres;
    // filtered, ignoring case.
    TMetaDadosBancos* UniMetaData;
    // select e.codemitente, e.razaosocial from emitente e (on DBLogin).
    TConsulta* QEmitenteLogin;
    // One row per listed company database: empresa and banco (on DBLogin).
    TConsulta* QListaEmpresas;
    TCampo* QListaEmpresasempresa;
    TCampo* QListaEmpresasbanco;
};

extern TDMListaBancos* DMListaBancos;
