#pragma once
// What every libcurl transfer of the program (the HTTP client, the e-mail
// sender) sets up alike: libcurl started once for the process; only the
// protocols the transfer names; the server's certificate and host name always
// verified, against a CA bundle of its own when one is given; a limit to
// connect; no signals (transfers run on any thread); libcurl's own words for
// a failure kept in a buffer of the transfer's.
#include <QByteArray>
#include <QList>
#include <QString>

#include <curl/curl.h>

#include <memory>

class TTransferenciaCurl {
public:
    // A new handle; Valida() is false when libcurl could not give one.
    TTransferenciaCurl();
    TTransferenciaCurl(const TTransferenciaCurl&) = delete;
    TTransferenciaCurl& operator=(const TTransferenciaCurl&) = delete;

    bool Valida() const { return c_ != nullptr; }
    CURL* Handle() const { return c_.get(); }

    // The options above: the address, the protocols allowed
    // ("http,https"), the CA bundle (empty: the system's) and the seconds to
    // connect. The transfer's own options are set on Handle().
    void Prepara(const QByteArray& url, const char* protocolos, const QString& arquivoCA, long tempoConexaoS);

    // libcurl's words for a failed transfer: its message, or the text of the
    // result code when it gave none.
    QString Motivo(CURLcode resultado) const;

private:
    struct Fecha {
        void operator()(CURL* c) const { curl_easy_cleanup(c); }
    };
    std::unique_ptr<CURL, Fecha> c_;
    char erro_[CURL_ERROR_SIZE] = {0};
};

// A list of libcurl's (headers, recipients), freed with its owner.
struct FechaListaCurl {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using TListaCurl = std::unique_ptr<curl_slist, FechaListaCurl>;
// The list of those lines, in order (empty: no list).
TListaCurl ListaCurl(const QList<QByteArray>& linhas);
