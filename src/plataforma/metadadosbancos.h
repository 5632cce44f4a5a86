#pragma once
// The dataset of server metadata the login uses to list the databases.
#include "plataforma/consulta.h"

// Dataset listing server metadata. Kind "Databases": one row per database of
// the server in column `database_name` (the current connection's server).
class TMetaDadosBancos : public TConsulta {
    Q_OBJECT
public:
    explicit TMetaDadosBancos(TConexao* conexao = nullptr, QObject* parent = nullptr);
    QString MetaDataKind() const { return tipo_; }
    void SetMetaDataKind(const QString& t) { Close(); tipo_ = t; }

protected:
    void AntesDeAbrir() override;

private:
    QString tipo_ = QStringLiteral("Databases");
};
