/*
 * Runs a small HTTPS server on a background thread so that tests can follow redirects from TLS to
 * another address. The constructor writes a fresh certificate and key to a temporary folder, loads
 * them into an OpenSSL context, binds a loopback socket and starts the thread last. The thread
 * polls for connections and serves them one after another, noting the path of each request before
 * answering it. The path list is shared with the test thread under a mutex, and an atomic flag
 * ends the loop.
 */
#include "support/TlsRedirectServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <stdexcept>

namespace bextest {

namespace {

void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("TlsRedirectServer: ") + what);
}

// A fresh key and a self-signed certificate for the IP address 127.0.0.1, valid for a day.
void MakeCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Require(key, "no key");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starts a minute in the past, so a check made in the same second does not find the
    // certificate not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, and the key signs its own certificate, so a client has
    // to trust this very file.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate stands as both issuer and subject here, matching the self-signing.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (const char* ext : {"subjectAltName", "basicConstraints"}) {
        // Clients match an IP address against the subjectAltName entry of type IP, and CA:TRUE
        // lets the certificate serve as its own trust anchor.
        const char* value = std::string_view(ext) == "subjectAltName" ? "IP:127.0.0.1" : "critical,CA:TRUE";
        X509_EXTENSION* e = X509V3_EXT_conf(nullptr, &ctx, ext, value);
        Require(e, "no extension");
        X509_add_ext(cert, e, -1);
        X509_EXTENSION_free(e);
    }
    // Signing comes after the names, dates and extensions, since the signature covers them all.
    Require(X509_sign(cert, key, EVP_sha256()) > 0, "cannot sign");
    FILE* out = std::fopen(certFile.c_str(), "wb");
    Require(out, "cannot write the certificate");
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen(keyFile.c_str(), "wb");
    Require(out, "cannot write the key");
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(cert);
    EVP_PKEY_free(key);
}

}  // namespace

TlsRedirectServer::TlsRedirectServer(std::string httpTarget) : _httpTarget(std::move(httpTarget)) {
    std::random_device random;
    _dir = std::filesystem::temp_directory_path() / ("bextest-tls-" + std::to_string(random()));
    std::filesystem::create_directories(_dir);
    _certFile = _dir / "cert.pem";
    MakeCertificate(_certFile, _dir / "key.pem");
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    Require(context, "no TLS context");
    _context = context;
    Require(SSL_CTX_use_certificate_file(context, _certFile.c_str(), SSL_FILETYPE_PEM) == 1, "certificate refused");
    Require(SSL_CTX_use_PrivateKey_file(context, (_dir / "key.pem").c_str(), SSL_FILETYPE_PEM) == 1, "key refused");

    _listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Require(_listen >= 0, "no socket");
    // The port stays zero, so the system picks a free one and servers running side by side do not
    // collide.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    Require(::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && ::listen(_listen, 16) == 0 &&
                ::getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len) == 0,
            "cannot listen on 127.0.0.1");
    // getsockname has overwritten addr with the port really bound, in network byte order.
    _port = ntohs(addr.sin_port);
    // Started last, because Run reads the socket and the context, and Url needs the port.
    _thread = std::thread([this] { Run(); });
}

TlsRedirectServer::~TlsRedirectServer() {
    // The flag is set before the join, otherwise Run would not return. The socket and context are
    // released only after the thread that uses them has ended.
    _stopping = true;
    if (_thread.joinable()) _thread.join();
    ::close(_listen);
    SSL_CTX_free(static_cast<SSL_CTX*>(_context));
    std::error_code ignored;
    std::filesystem::remove_all(_dir, ignored);
}

std::string TlsRedirectServer::Url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(_port) + std::string(path);
}

std::vector<std::string> TlsRedirectServer::Paths() const {
    std::lock_guard lock(_mutex);
    return _paths;
}

void TlsRedirectServer::Run() {
    while (!_stopping) {
        pollfd listening{_listen, POLLIN, 0};
        // The 20 ms limit brings the loop back to check _stopping even when no client connects.
        if (::poll(&listening, 1, 20) <= 0) continue;
        int fd = ::accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        timeval patience{2, 0};  // a client that stalls does not stall the server for ever
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
        Serve(fd);
        ::close(fd);
    }
}

void TlsRedirectServer::Serve(int fd) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(_context));
    SSL_set_fd(ssl, fd);
    // After a failed handshake no path is recorded and no answer is sent.
    if (SSL_accept(ssl) == 1) {
        std::string request;
        char buffer[4096];
        // A request may arrive in several reads, so they are joined until the blank line that ends
        // the headers.
        while (request.find("\r\n\r\n") == std::string::npos) {
            int got = SSL_read(ssl, buffer, sizeof(buffer));
            // Closing, an error or the receive timeout ends the reading; whatever has arrived is
            // still parsed.
            if (got <= 0) break;
            request.append(buffer, std::size_t(got));
        }
        // For "GET /final HTTP/1.1" the spaces are at 3 and 10, so the path is the 6 characters
        // from 4. Without any space, sp1 + 1 wraps to 0 and both searches fail, which gives an
        // empty path and a 404.
        auto sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
        std::string path =
            sp1 == std::string::npos || sp2 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
        {
            std::lock_guard lock(_mutex);
            // Recorded before the answer is written, so a client holding its answer already finds
            // the path in Paths().
            _paths.push_back(path);
        }
        std::string answer;
        if (path == "/to-http" || path == "/to-https")
            answer = "HTTP/1.1 302 Found\r\nLocation: " + (path == "/to-http" ? _httpTarget : Url("/final")) +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        else if (path == "/final")
            answer =
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\nConnection: close\r\n\r\nfinal";
        else
            answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SSL_write(ssl, answer.data(), int(answer.size()));
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    // OpenSSL keeps its error queue per thread, so entries left by this connection would otherwise
    // carry over to the next.
    ERR_clear_error();
}

}  // namespace bextest
