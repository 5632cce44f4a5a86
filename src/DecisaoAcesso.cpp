#include "DecisaoAcesso.h"

#include "entidades/Mesa.h"
#include "orm/clDAO.h"
#include "orm/clLiteralSQL.h"
#include "plataforma/conexao.h"

#include <memory>

bool MesaLivreNa(TConexao& conexao, const QString& codigo) {
    // No tab of the database is named with a character it cannot hold: the
    // card is no free tab, and nothing the server would refuse is sent. (The
    // lookup sends the code as the mapper writes a tab's name: without NUL,
    // cut to the column's 10 characters.)
    if (!conexao.ForaDoBanco(literal_sql::Corta(literal_sql::SemNul(codigo), 10)).isEmpty()) return false;
    const std::unique_ptr<TMesa> mesa =
        TclDAO<TMesa>::New(&conexao, true)->AddWhere(QStringLiteral("nome"), codigo, twIgual).Find(0).First();
    return mesa->Codmesa > 0 && mesa->Status == QLatin1String("LIVRE");
}
