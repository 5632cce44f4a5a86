/*
 * Turns one column, operator and typed value into an SQL condition whose value is bound as a named
 * parameter, and applies the accumulated conditions to a search query. MontaCondicaoFiltro checks
 * the names, parses the value by field class and builds the SQL text. The dialogs gather the
 * inputs, call it on Confirmar and append the condition's summary to the memo. AdicionaFiltro
 * picks the dialog for the field class, takes the next parameter name from TFiltrosAplicados, adds
 * the returned condition and reopens the query from the saved statement plus every condition; if
 * reopening throws, the addition is undone. LimpaFiltro empties the conditions and memo and
 * reopens the plain statement.
 */
#include "componentes/filtropadrao.h"

#include "plataforma/condicaotexto.h"
#include "plataforma/conexao.h"
#include "plataforma/excecao.h"
#include "plataforma/formulariomodal.h"
#include "plataforma/previateclado.h"
#include "plataforma/textosql.h"
#include "utilitarios/alerta.h"
#include "utilitarios/entertabc.h"
#include "utilitarios/funcoesuteis.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QFocusEvent>
#include <QToolButton>
#include <QWidgetAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

namespace {

// Module name passed with every error log entry written here.
const QString kModulo = QStringLiteral("uFuncoesModuloFiltro");

// Column and parameter names are pasted into the SQL text, so they may hold only a letter or
// underscore followed by letters, digits or underscores. "pfiltro1" passes; "1x" and "a b" do not.
bool identificadorValido(const QString& nome) {
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return valido.match(nome).hasMatch();
}

// Wraps the SQL form of the operator name in spaces so it can sit between two operands in the
// built text.
QString operadorComparacao(const QString& op) {
    return QLatin1Char(' ') + OperadorComparacaoSql(op) + QLatin1Char(' ');
}

}  // namespace

// Any other class gets an empty list. TBooleanField needs no operator because its condition is
// built before the operator check.
QStringList OperadoresFiltroPesquisa(const QString& classe) {
    if (classe == QLatin1String("TStringField"))
        return {QStringLiteral("Igual"), QStringLiteral("Diferente"), QStringLiteral("Contém")};
    if (classe == QLatin1String("TIntegerField") || classe == QLatin1String("TFloatField"))
        return {QStringLiteral("Maior ou Igual"), QStringLiteral("Menor ou Igual"), QStringLiteral("Maior"),
                QStringLiteral("Menor"), QStringLiteral("Igual"), QStringLiteral("Diferente")};
    if (classe == QLatin1String("TDateField"))
        return {QStringLiteral("Igual"), QStringLiteral("Menor ou Igual"), QStringLiteral("Menor"),
                QStringLiteral("Maior"), QStringLiteral("Maior ou Igual")};
    return {};
}

bool LeNumeroDigitado(const QString& texto, double* numero) {
    // Takes an optional sign, then digits with an optional separator and decimals, or a separator
    // followed by digits. "-3,5", "7." and ",25" match; "1.000,5", "1e3" and "" do not. The comma
    // becomes a point before conversion, so ",25" reads as 0.25.
    static const QRegularExpression formato(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString t = texto.trimmed();
    if (!formato.match(t).hasMatch()) return false;
    QString p = t;
    p.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = p.toDouble(&ok);
    // numero may be null to test the text only, and it is written only on success.
    if (ok && numero) *numero = v;
    return ok;
}

TResultadoFiltro MontaCondicaoFiltro(const QString& classe, const QString& coluna, const QString& caption,
                                     const QString& operador, const QString& valor, const QString& parametro,
                                     const TDobraCaixa& dobra) {
    TResultadoFiltro r;
    // A bad name gives an empty condition with no error, which callers take as no filter at all.
    if (!identificadorValido(coluna) || !identificadorValido(parametro)) return r;
    const QString p = QLatin1Char(':') + parametro;
    TCondicaoFiltro& c = r.condicao;
    // Booleans skip the operator and empty-value checks and bind no parameter. Any value other
    // than "Sim" means false.
    if (classe == QLatin1String("TBooleanField")) {
        const bool sim = valor == QLatin1String("Sim");
        c.sql = QLatin1Char(' ') + coluna + (sim ? QStringLiteral(" is true ") : QStringLiteral(" is false "));
        c.resumo = caption + QLatin1Char(' ') + (sim ? QStringLiteral("Sim") : QStringLiteral("Não"));
        return r;
    }
    // An empty value or an operator the class does not offer also gives nothing, with no message.
    if (valor.isEmpty() || !OperadoresFiltroPesquisa(classe).contains(operador)) return r;
    const QString resumo = caption + QLatin1Char(' ') + operador + QLatin1Char(' ') + valor;
    if (classe == QLatin1String("TStringField")) {
        // The fold may bind parameters of its own under this suffixed name. They are appended
        // after the value's own parameter.
        const QString caixa = parametro + QStringLiteral("_caixa");
        if (operador == QStringLiteral("Contém")) {
            c.sql = QLatin1Char(' ') + SqlContem(dobra, coluna, p, caixa) + QLatin1Char(' ');
            c.valores.append({parametro, QVariant(PadraoContem(valor))});
        } else {
            // The column and the bound parameter pass through the same fold, so both sides of the
            // comparison are treated alike. TextoSql wraps the parameter according to dobra.mysql.
            c.sql = QLatin1Char(' ') + dobra.Sql(coluna, caixa) + operadorComparacao(operador) +
                    dobra.Sql(TextoSql(p, dobra.mysql), caixa);
            c.valores.append({parametro, QVariant(valor)});
        }
        c.valores += dobra.Parametros(caixa);
    } else if (classe == QLatin1String("TIntegerField")) {
        // At most 18 digits, so the value always fits a qlonglong, whose maximum is about 9.2e18.
        // The dialog's validator allows digits only, but direct callers are checked here too.
        static const QRegularExpression inteiro(QStringLiteral("^[+-]?\\d{1,18}$"));
        if (!inteiro.match(valor.trimmed()).hasMatch()) {
            r.erro = QStringLiteral("Valor inválido para %1: %2").arg(caption, valor);
            return r;
        }
        c.sql = QLatin1Char(' ') + coluna + operadorComparacao(operador) + QStringLiteral("cast(") + p +
                QStringLiteral(" as bigint) ");
        c.valores.append({parametro, QVariant(valor.trimmed().toLongLong())});
    } else if (classe == QLatin1String("TFloatField")) {
        double v = 0;
        // A refused number returns a message with the caption and the text as typed, and the
        // dialog stays open for another try.
        if (!LeNumeroDigitado(valor, &v)) {
            r.erro = QStringLiteral("Valor inválido para %1: %2").arg(caption, valor);
            return r;
        }
        c.sql = QLatin1Char(' ') + coluna + operadorComparacao(operador) + QStringLiteral("cast(") + p +
                QStringLiteral(" as double precision) ");
        c.valores.append({parametro, QVariant(v)});
    } else if (classe == QLatin1String("TDateField")) {
        // The format is strict: "31/02/2025", or a masked text with blanks such as "12/__/2025",
        // gives an invalid date and an error.
        const QDate d = QDate::fromString(valor.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid()) {
            r.erro = QStringLiteral("Data inválida para %1: %2").arg(caption, valor);
            return r;
        }
        c.sql = QLatin1Char(' ') + coluna + operadorComparacao(operador) + QStringLiteral("cast(") + p +
                QStringLiteral(" as date) ");
        c.valores.append({parametro, QVariant(d)});
    } else {
        return r;
    }
    // The summary is set only after the value was accepted; error results return earlier with an
    // empty condition.
    c.resumo = resumo;
    return r;
}

// ---------------------------------------------------------------------------
// Conditions gathered so far
// ---------------------------------------------------------------------------

QString TFiltrosAplicados::Texto() const {
    QStringList partes;
    // Two conditions give "<first> and <second>"; no conditions give an empty string.
    for (const TCondicaoFiltro& c : condicoes_) partes << c.sql.trimmed();
    return partes.join(QStringLiteral(" and "));
}

QString TFiltrosAplicados::Sql(const QString& sqlOriginal) const {
    // Each call starts from the saved statement, so calling it again never stacks conditions
    // twice. The list order is the order in which AdicionaWhere receives them.
    QString sql = sqlOriginal;
    for (const TCondicaoFiltro& c : condicoes_) sql = TextoSQL::AdicionaWhere(sql, c.sql.trimmed());
    return sql;
}

void TFiltrosAplicados::Vincula(TConsulta* query) const {
    // The filter parameters exist only in the new statement text, so this must run after the text
    // is set. Fold parameters are bound in the same loop.
    for (const TCondicaoFiltro& c : condicoes_)
        for (const auto& [nome, valor] : c.valores) query->ParamByName(nome).SetValorQt(valor);
}

// ---------------------------------------------------------------------------
// Date box
// ---------------------------------------------------------------------------

namespace {
// The text box of the date box: entering it by keyboard selects the whole
// date, so typing replaces it (a masked box would otherwise put the cursor
// after the last digit, where nothing can be typed).
class EdtData : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        // A mouse click keeps the clicked cursor position. Tab, Enter or programmatic focus select
        // the whole text, so typing replaces the date.
        if (e->reason() != Qt::MouseFocusReason) selectAll();
    }
};
}  // namespace

TCaixaData::TCaixaData(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edt_ = new EdtData(this);
    edt_->setObjectName(QStringLiteral("edtData"));
    // Two, two and four digits, with "_" for blanks. An incomplete date reaches the filter with
    // its blanks and fails to parse there.
    edt_->setInputMask(QStringLiteral("99/99/9999;_"));
    layout->addWidget(edt_, 1);
    botao_ = new QToolButton(this);
    botao_->setObjectName(QStringLiteral("btnCalendario"));
    botao_->setArrowType(Qt::DownArrow);
    // The arrow button takes no focus, so Tab goes from the text box straight to the next control.
    botao_->setFocusPolicy(Qt::NoFocus);
    botao_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(botao_);
    calendario_ = new QCalendarWidget(menu);
    calendario_->setObjectName(QStringLiteral("calendario"));
    auto* acao = new QWidgetAction(menu);
    acao->setDefaultWidget(calendario_);
    menu->addAction(acao);
    botao_->setMenu(menu);
    // Each time the popup opens, the calendar starts at the typed date, or at today when the text
    // is no valid date.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        const QDate d = date();
        calendario_->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    });
    // A click or Enter on a day writes it as dd/MM/yyyy, closes the popup and gives the keyboard
    // back to the text box.
    auto escolhe = [this, menu](const QDate& d) {
        setDate(d);
        menu->close();
        edt_->setFocus();
    };
    connect(calendario_, &QCalendarWidget::clicked, this, escolhe);
    connect(calendario_, &QCalendarWidget::activated, this, escolhe);
    layout->addWidget(botao_);
    // Giving focus to the date box itself lands on its text box.
    setFocusProxy(edt_);
}

QDate TCaixaData::date() const { return QDate::fromString(edt_->text(), QStringLiteral("dd/MM/yyyy")); }

void TCaixaData::setDate(const QDate& data) {
    edt_->setText(data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

QString TCaixaData::text() const { return edt_->displayText(); }


// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------

TFFiltroPadrao::TFFiltroPadrao(const QString& classe, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      classe_(classe) {
    setObjectName(QStringLiteral("FFiltroPadrao"));
    auto* layout = new QVBoxLayout(this);
    PainelSuperior = new QWidget(this);
    PainelSuperior->setObjectName(QStringLiteral("PainelSuperior"));
    PainelSuperior->setStyleSheet(QStringLiteral("background: white"));
    auto* sup = new QVBoxLayout(PainelSuperior);
    lbOperador = new QLabel(QStringLiteral("Operador "), PainelSuperior);
    sup->addWidget(lbOperador);
    cbOperador = new QComboBox(PainelSuperior);
    cbOperador->setObjectName(QStringLiteral("cbOperador"));
    cbOperador->setEditable(false);
    cbOperador->addItems(OperadoresFiltroPesquisa(classe));
    // No operator is chosen at first. Confirmar without one yields no condition, and the dialog
    // still closes accepted.
    cbOperador->setCurrentIndex(-1);
    sup->addWidget(cbOperador);
    lbCampo = new QLabel(PainelSuperior);
    lbCampo->setObjectName(QStringLiteral("lbCampo"));
    sup->addWidget(lbCampo);
    layout->addWidget(PainelSuperior);
    auto* inf = new QWidget(this);
    inf->setObjectName(QStringLiteral("PainelInferior"));
    auto* botoes = new QHBoxLayout(inf);
    auto botao = [&](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, inf);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        // Auto-default is off so Enter never presses a button by default; the Enter-as-Tab handler
        // below decides what Enter does.
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    BtnConfirmar = botao("BtnConfirmar", QStringLiteral("Confirmar"), QStringLiteral("F9"));
    BtnCancelar = botao("BtnCancelar", QStringLiteral("Cancelar"), QStringLiteral("F10"));
    BtnSuporte = botao("BtnSuporte", QStringLiteral("Suporte"), QStringLiteral("F7"));
    layout->addWidget(inf);
    connect(BtnConfirmar, &QPushButton::clicked, this, [this] { BtnConfirmarClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { BtnCancelarClick(); });
    connect(BtnSuporte, &QPushButton::clicked, this, [this] { BtnSuporteClick(); });
    new TPreviaTeclado(this, [this](QKeyEvent* e) {
        // Only unmodified F9, F10 and F7 press their buttons. Keys with modifiers and every other
        // key return false.
        if (e->modifiers() != Qt::NoModifier) return false;
        QPushButton* b = e->key() == Qt::Key_F9    ? BtnConfirmar
                         : e->key() == Qt::Key_F10 ? BtnCancelar
                         : e->key() == Qt::Key_F7  ? BtnSuporte
                                                   : nullptr;
        if (!b) return false;
        b->click();
        return true;
    });
    // Enter moves on along the keyboard order and presses a focused button;
    // from the yes/no box it moves on too, as from every other value.
    auto* enter = new TEnterTabC(this);
    enter->SetMarcaComEnter(false);
    enter->SetEnterAsTab(true);
}

void TFFiltroPadrao::OrdemTeclado(QWidget* valor) {
    // setTabOrder links one pair per call, so these four calls chain operator, value, Confirmar,
    // Cancelar and Suporte.
    valor_ = valor;
    setTabOrder(cbOperador, valor);
    setTabOrder(valor, BtnConfirmar);
    setTabOrder(BtnConfirmar, BtnCancelar);
    setTabOrder(BtnCancelar, BtnSuporte);
}

void TFFiltroPadrao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show, raised by the window system, returns here. Only a show from the program
    // refills the caption and runs Inicia, so a value already being typed is not reset.
    if (e->spontaneous()) return;
    lbCampo->setText(Caption);
    Inicia();
    // The Boolean dialog hides the operator box, so there focus is given by its own Inicia.
    if (cbOperador->isVisible()) cbOperador->setFocus();
}

void TFFiltroPadrao::BtnConfirmarClick() {
    if (QWidget* f = focusWidget()) f->clearFocus();
    const TResultadoFiltro r = MontaCondicaoFiltro(classe_, Coluna, Caption, cbOperador->currentText(),
                                                   ValorDigitado(), Parametro, Dobra);
    if (!r.erro.isEmpty()) {
        // The value does not read: the dialog stays for another try.
        ExibeAlerta(r.erro, TAPressioneESC);
        if (valor_) valor_->setFocus();
        return;
    }
    Retorno = r.condicao;
    // Only a non-empty condition extends the memo. Entries after the first are joined with " | ",
    // as in "Nome Contém ana | Idade Maior 30".
    if (!Retorno.vazia() && mFiltro) {
        const QString atual = mFiltro->toPlainText();
        mFiltro->setPlainText(atual.isEmpty() ? Retorno.resumo : atual + QStringLiteral(" | ") + Retorno.resumo);
    }
    // An empty condition (no operator or an empty value) also closes accepted; the opener tells
    // the two apart by Retorno.vazia().
    accept();
}

void TFFiltroPadrao::BtnCancelarClick() {
    if (QWidget* f = focusWidget()) f->clearFocus();
    // Resetting Retorno means the opener always receives no condition after Cancelar.
    Retorno = TCondicaoFiltro();
    reject();
}

void TFFiltroPadrao::BtnSuporteClick() {
    if (QWidget* f = focusWidget()) f->clearFocus();
    ExecutaSuporte();
}

TFFiltroString::TFFiltroString(QWidget* parent) : TFFiltroPadrao(QStringLiteral("TStringField"), parent) {
    setObjectName(QStringLiteral("FFiltroString"));
    setWindowTitle(QStringLiteral("Filtrar Texto"));
    edtcampo = new QLineEdit(PainelSuperior);
    edtcampo->setObjectName(QStringLiteral("edtcampo"));
    PainelSuperior->layout()->addWidget(edtcampo);
    OrdemTeclado(edtcampo);
}
QString TFFiltroString::ValorDigitado() const { return edtcampo->text(); }
void TFFiltroString::Inicia() { edtcampo->clear(); }

TFFiltroNumero::TFFiltroNumero(const QString& classe, QWidget* parent) : TFFiltroPadrao(classe, parent) {
    setWindowTitle(QStringLiteral("Filtrar Valor"));
    edtCampo = new QLineEdit(PainelSuperior);
    edtCampo->setObjectName(QStringLiteral("edtCampo"));
    // Integers take digits only, with no sign; decimals take a sign, digits and one comma or
    // point. The validator only shapes typing: a lone "-" passes it but is refused by
    // MontaCondicaoFiltro.
    const QString formato = classe == QLatin1String("TIntegerField") ? QStringLiteral("[0-9]*")
                                                                      : QStringLiteral("[-+]?[0-9]*[.,]?[0-9]*");
    edtCampo->setValidator(new QRegularExpressionValidator(QRegularExpression(formato), edtCampo));
    PainelSuperior->layout()->addWidget(edtCampo);
    OrdemTeclado(edtCampo);
}
QString TFFiltroNumero::ValorDigitado() const { return edtCampo->text(); }
void TFFiltroNumero::Inicia() { edtCampo->clear(); }

TFFiltroInteger::TFFiltroInteger(QWidget* parent) : TFFiltroNumero(QStringLiteral("TIntegerField"), parent) {
    setObjectName(QStringLiteral("FFiltroInteger"));
}

TFFiltroDouble::TFFiltroDouble(QWidget* parent) : TFFiltroNumero(QStringLiteral("TFloatField"), parent) {
    setObjectName(QStringLiteral("FFiltroDouble"));
}

TFFiltroDate::TFFiltroDate(QWidget* parent) : TFFiltroPadrao(QStringLiteral("TDateField"), parent) {
    setObjectName(QStringLiteral("FFiltroDate"));
    setWindowTitle(QStringLiteral("Filtro Data"));
    dtData = new TCaixaData(PainelSuperior);
    dtData->setObjectName(QStringLiteral("dtData"));
    PainelSuperior->layout()->addWidget(dtData);
    // The inner text box, not the date box, joins the keyboard order and gets the focus back after
    // a refused date.
    OrdemTeclado(dtData->lineEdit());
}
// As typed: an impossible date is refused by the condition builder.
QString TFFiltroDate::ValorDigitado() const { return dtData->text(); }
// Each showing starts from today's date.
void TFFiltroDate::Inicia() { dtData->setDate(QDate::currentDate()); }

TFFiltroBoolean::TFFiltroBoolean(QWidget* parent) : TFFiltroPadrao(QStringLiteral("TBooleanField"), parent) {
    setObjectName(QStringLiteral("FFiltroBoolean"));
    setWindowTitle(QStringLiteral("Filtrar Opção"));
    // Booleans need no operator, so the chooser and both labels are hidden. The caption appears as
    // the check box's text instead.
    lbOperador->hide();
    cbOperador->hide();
    lbCampo->hide();
    chCampo = new QCheckBox(PainelSuperior);
    chCampo->setObjectName(QStringLiteral("chCampo"));
    PainelSuperior->layout()->addWidget(chCampo);
    OrdemTeclado(chCampo);
}
QString TFFiltroBoolean::ValorDigitado() const {
    return chCampo->isChecked() ? QStringLiteral("Sim") : QStringLiteral("Não");
}
void TFFiltroBoolean::Inicia() {
    chCampo->setText(Caption);
    chCampo->setChecked(false);
    chCampo->setFocus();
}

// ---------------------------------------------------------------------------
// Openers and the Filtro tab's actions
// ---------------------------------------------------------------------------

namespace {

template <class D>
TCondicaoFiltro chamaFiltro(const QString& coluna, const QString& caption, QPlainTextEdit* memo,
                            const QString& parametro, const TDobraCaixa& dobra) {
    // The dialog has no parent and is owned here, so it is deleted on return after Retorno is
    // copied out. Every field must be set before ExecutaModal, because showEvent reads Caption and
    // Confirmar reads the rest.
    auto dialogo = std::make_unique<D>();
    dialogo->Coluna = coluna;
    dialogo->Caption = caption;
    dialogo->Parametro = parametro;
    dialogo->mFiltro = memo;
    dialogo->Dobra = dobra;
    ExecutaModal(dialogo.get());
    return dialogo->Retorno;
}

}  // namespace

TCondicaoFiltro ChamaFiltroString(const QString& coluna, const QString& caption, QPlainTextEdit* memo,
                                  const QString& parametro, const TDobraCaixa& dobra) {
    return chamaFiltro<TFFiltroString>(coluna, caption, memo, parametro, dobra);
}
TCondicaoFiltro ChamaFiltroInteger(const QString& coluna, const QString& caption, QPlainTextEdit* memo,
                                   const QString& parametro, const TDobraCaixa& dobra) {
    return chamaFiltro<TFFiltroInteger>(coluna, caption, memo, parametro, dobra);
}
TCondicaoFiltro ChamaFiltroDouble(const QString& coluna, const QString& caption, QPlainTextEdit* memo,
                                  const QString& parametro, const TDobraCaixa& dobra) {
    return chamaFiltro<TFFiltroDouble>(coluna, caption, memo, parametro, dobra);
}
TCondicaoFiltro ChamaFiltroDate(const QString& coluna, const QString& caption, QPlainTextEdit* memo,
                                const QString& parametro, const TDobraCaixa& dobra) {
    return chamaFiltro<TFFiltroDate>(coluna, caption, memo, parametro, dobra);
}
TCondicaoFiltro ChamaFiltroBoolean(const QString& coluna, const QString& caption, QPlainTextEdit* memo,
                                   const QString& parametro, const TDobraCaixa& dobra) {
    return chamaFiltro<TFFiltroBoolean>(coluna, caption, memo, parametro, dobra);
}

namespace {

void abreCom(TConsulta* query, const QString& sqlOriginal, const TFiltrosAplicados& filtros) {
    // The statement's own parameter values are kept across the new text
    // (SetSQL keeps them).
    query->Close();
    // Vincula must follow SetSQL, because the filter parameters exist only in the new text.
    query->SetSQL(filtros.Sql(sqlOriginal));
    filtros.Vincula(query);
    query->Open();
}

}  // namespace

void AdicionaFiltro(const QString& campo, const QString& caption, const QString& tipo, TFiltrosAplicados& parametro,
                    QPlainTextEdit* memo, const QString& sqlOriginal, TConsulta* query) {
    // Only a field of the query itself names a column of the condition.
    if (!query || campo.isEmpty() || !query->FindField(campo)) return;
    using Opener =
        TCondicaoFiltro (*)(const QString&, const QString&, QPlainTextEdit*, const QString&, const TDobraCaixa&);
    // A class with no dialog leaves abre null, and nothing opens.
    Opener abre = nullptr;
    if (tipo == QLatin1String("TStringField")) abre = ChamaFiltroString;
    else if (tipo == QLatin1String("TIntegerField")) abre = ChamaFiltroInteger;
    else if (tipo == QLatin1String("TFloatField")) abre = ChamaFiltroDouble;
    else if (tipo == QLatin1String("TDateField")) abre = ChamaFiltroDate;
    else if (tipo == QLatin1String("TBooleanField")) abre = ChamaFiltroBoolean;
    if (!abre) return;
    // Confirmar appends to the memo, so the text is saved first, to be put back if the server
    // refuses the new statement.
    const QString memoAntes = memo ? memo->toPlainText() : QString();
    // Letter case ignored as every search of the session ignores it.
    TConexao* conexao = query->Connection();
    const TDobraCaixa dobra = conexao ? conexao->DobraCaixa() : TDobraCaixa();
    // The parameter is numbered from the current count: with two conditions applied it is
    // "pfiltro3". Cancelling, or an empty condition, returns without touching the conditions or
    // the query.
    const TCondicaoFiltro condicao = abre(campo, caption, memo, parametro.ProximoParametro(), dobra);
    if (condicao.vazia()) return;
    // The conditions as they were, put back if reopening fails.
    const TFiltrosAplicados antes = parametro;
    parametro.Adiciona(condicao);
    try {
        abreCom(query, sqlOriginal, parametro);
    } catch (const std::exception& e) {
        // The server refused it: everything as it was before this filter.
        const QString mensagem = MensagemDe(e);
        parametro = antes;
        if (memo) memo->setPlainText(memoAntes);
        // The previous statement is reopened. If that also fails, its message is logged with false
        // as the last argument. The first refusal is logged afterwards with true.
        try {
            abreCom(query, sqlOriginal, parametro);
        } catch (const std::exception& e2) {
            GravaLogErro(kModulo, QString(), QStringLiteral("AdicionaFiltro"), MensagemDe(e2), false);
        }
        GravaLogErro(kModulo, QString(), QStringLiteral("AdicionaFiltro"), mensagem, true);
    }
}

void LimpaFiltro(TConsulta* query, const QString& sqlOriginal, QPlainTextEdit* memo, TFiltrosAplicados& parametro) {
    // The conditions are emptied before reopening, so the query gets its saved statement with no
    // filter parameter bound. Errors from reopening are not caught here.
    parametro.Limpa();
    if (memo) memo->clear();
    abreCom(query, sqlOriginal, parametro);
}
