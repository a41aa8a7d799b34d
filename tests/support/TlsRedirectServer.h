#pragma once
// An https server on 127.0.0.1 with a certificate for 127.0.0.1 made at start (trust it through
// CertificateFile()). It answers "/to-http" with a 302 to `httpTarget`, "/to-https" with a 302 to
// its own "/final", "/final" with 200 "final", and anything else with 404. One connection at a
// time; nothing here reaches past 127.0.0.1.
//
//   bextest::TlsRedirectServer tls(plain.Url("/landed"));
//   request = WebRequest::Create(tls.Url("/to-http"));   // with tls.CertificateFile() trusted
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bextest {

class TlsRedirectServer {
public:
    explicit TlsRedirectServer(std::string httpTarget);
    ~TlsRedirectServer();
    TlsRedirectServer(const TlsRedirectServer&) = delete;
    TlsRedirectServer& operator=(const TlsRedirectServer&) = delete;

    // "https://127.0.0.1:<port>" + path.
    std::string Url(std::string_view path) const;
    // The PEM file of the server's certificate (self-signed).
    const std::filesystem::path& CertificateFile() const { return _certFile; }
    // The paths asked so far, in order.
    std::vector<std::string> Paths() const;

private:
    void Run();
    void Serve(int fd);

    std::string _httpTarget;
    std::filesystem::path _dir, _certFile;
    void* _context = nullptr;  // SSL_CTX*
    int _listen = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _thread;
    mutable std::mutex _mutex;
    std::vector<std::string> _paths;
};

}  // namespace bextest
