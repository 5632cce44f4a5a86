#pragma once
// Progress window of the update machinery: borderless, centred, a white panel
// with the waiting text, a picture, the progress bar and the status label
// laid inside the bar. Beside the bar, "Cancelar" (hidden unless a download
// shows it).
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

class TFStatusAtualizacao : public QWidget {
    Q_OBJECT
public:
    explicit TFStatusAtualizacao(QWidget* pai = nullptr);

    QProgressBar* ProgressBar1 = nullptr;
    QLabel* LbStatus = nullptr;
    QLabel* LbAguarde = nullptr;
    QPushButton* BtCancelar = nullptr;

    // How many times the window was shown (the runner shows it only when
    // there is work to do).
    int VezesExibida() const { return vezesExibida_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void encaixaStatus();
    int vezesExibida_ = 0;
};

// The same window for the background download of the updater; it is created
// with its data module and never shown.
class TFStatusAtualizacaoAPI : public TFStatusAtualizacao {
    Q_OBJECT
public:
    using TFStatusAtualizacao::TFStatusAtualizacao;
};
