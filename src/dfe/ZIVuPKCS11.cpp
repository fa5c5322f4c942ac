/*
 * Loads a PKCS#11 module with dlopen and keeps one live instance per module path and
 * initialisation string, in a registry guarded by a process-wide mutex. Abrir either returns the
 * instance still held by another user or loads the library, fetches its function list and calls
 * C_Initialize. The destructor calls C_Finalize only when this instance did the initialising. The
 * other helpers wrap common Cryptoki patterns: the slot list, attribute reading and object search.
 */
#include "ZIVuPKCS11.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "ZIVuDFeException.h"

const char* const kModuloPKCS11Padrao = "p11-kit-proxy.so";

// The code is printed as eight upper-case hex digits after "$". For example, step "C_Login" with
// rv 0xA0 gives "C_Login , erro: $000000A0".
std::string ErroPKCS11(const std::string& passo, CK_RV rv) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%08lX", static_cast<unsigned long>(rv));
  return passo + " , erro: $" + buf;
}

// Only trailing blanks are cut, so "abc   " gives "abc". A field made only of blanks gives an
// empty string.
std::string TextoPKCS11(const unsigned char* s, std::size_t n) {
  std::string t(reinterpret_cast<const char*>(s), n);
  const auto e = t.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : t.substr(0, e + 1);
}

namespace {

std::mutex& RegistroMutex() {
  static std::mutex m;
  return m;
}
// Holds weak_ptrs, so the registry never keeps a module alive. Once the last shared_ptr goes,
// lock() returns null and the next Abrir loads the module again.
std::map<std::string, std::weak_ptr<TPKCS11Modulo>>& Registro() {
  static std::map<std::string, std::weak_ptr<TPKCS11Modulo>> r;
  return r;
}

}  // namespace

std::shared_ptr<TPKCS11Modulo> TPKCS11Modulo::Abrir(const std::string& caminhoIn, const std::string& params) {
  const std::string caminho = caminhoIn.empty() ? kModuloPKCS11Padrao : caminhoIn;
  // The newline separates path and parameters in the key, so the same library opened with
  // different initialisation strings gets separate instances.
  const std::string chave = caminho + '\n' + params;
  // The lock is held through loading and C_Initialize, so two threads asking for the same key
  // cannot both initialise it.
  std::lock_guard<std::mutex> lock(RegistroMutex());
  if (auto existente = Registro()[chave].lock()) return existente;

  std::shared_ptr<TPKCS11Modulo> m(new TPKCS11Modulo());
  m->caminho_ = caminho;
  m->handle_ = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m->handle_) {
    const char* e = dlerror();
    throw EZIVuDFeException("Falha ao carregar o módulo PKCS#11 " + caminho + ": " + (e ? e : ""));
  }
  auto getList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(m->handle_, "C_GetFunctionList"));
  if (!getList || getList(&m->funcoes_) != CKR_OK || !m->funcoes_)
    throw EZIVuDFeException("Módulo PKCS#11 inválido: " + caminho);
  CK_C_INITIALIZE_ARGS args{};
  args.flags = CKF_OS_LOCKING_OK;
  std::string reservado = params;
  // reservado is a non-const copy, because pReserved takes a mutable pointer. An empty parameter
  // string passes null.
  args.pReserved = params.empty() ? nullptr : reservado.data();
  const CK_RV rv = m->funcoes_->C_Initialize(&args);
  if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED)
    throw EZIVuDFeException(ErroPKCS11("C_Initialize", rv) + " (" + caminho + ")");
  // CKR_CRYPTOKI_ALREADY_INITIALIZED means another user in the process initialised the module.
  // Finalising it here would pull it away from that user, so only an instance that got CKR_OK
  // finalises.
  m->finalizar_ = rv == CKR_OK;
  Registro()[chave] = m;
  return m;
}

TPKCS11Modulo::~TPKCS11Modulo() {
  if (funcoes_ && finalizar_) funcoes_->C_Finalize(nullptr);
  // The library stays mapped: many modules are not safe to unload (threads, atexit handlers),
  // and dlopen of the same path later finds it again.
  (void)handle_;
}

std::vector<CK_SLOT_ID> TPKCS11Modulo::SlotsComToken() const {
  CK_ULONG n = 0;
  // Two calls are needed: the first, with a null buffer, asks only for the count. A failure or
  // zero slots gives an empty list.
  if (funcoes_->C_GetSlotList(CK_TRUE, nullptr, &n) != CKR_OK || n == 0) return {};
  std::vector<CK_SLOT_ID> slots(n);
  if (funcoes_->C_GetSlotList(CK_TRUE, slots.data(), &n) != CKR_OK) return {};
  // The second call may report fewer slots than the first, so the vector is trimmed to that count.
  slots.resize(n);
  std::vector<CK_SLOT_ID> out;
  for (CK_SLOT_ID s : slots) {
    CK_TOKEN_INFO ti{};
    // A spare, uninitialised token (SoftHSM always offers one) cannot be opened.
    if (funcoes_->C_GetTokenInfo(s, &ti) == CKR_OK && (ti.flags & CKF_TOKEN_INITIALIZED)) out.push_back(s);
  }
  return out;
}

std::string TPKCS11Modulo::Atributo(CK_SESSION_HANDLE s, CK_OBJECT_HANDLE o, CK_ATTRIBUTE_TYPE tipo) const {
  CK_ATTRIBUTE a{tipo, nullptr, 0};
  // CK_UNAVAILABLE_INFORMATION in the length means the attribute is absent or cannot be read. Both
  // that and a failed call return an empty string, so "empty" cannot tell absent from zero-length.
  if (funcoes_->C_GetAttributeValue(s, o, &a, 1) != CKR_OK || a.ulValueLen == CK_UNAVAILABLE_INFORMATION)
    return {};
  std::string v(a.ulValueLen, '\0');
  a.pValue = v.data();
  if (funcoes_->C_GetAttributeValue(s, o, &a, 1) != CKR_OK) return {};
  v.resize(a.ulValueLen);
  return v;
}

std::vector<CK_OBJECT_HANDLE> TPKCS11Modulo::Achar(CK_SESSION_HANDLE s, CK_ATTRIBUTE* modelo,
                                                   CK_ULONG n) const {
  std::vector<CK_OBJECT_HANDLE> out;
  if (funcoes_->C_FindObjectsInit(s, modelo, n) != CKR_OK) return out;
  // Handles are fetched in batches of 32 until a call returns none or fails. C_FindObjectsFinal
  // runs on every path after a successful Init, so the session can search again.
  CK_OBJECT_HANDLE h[32];
  CK_ULONG achados = 0;
  while (funcoes_->C_FindObjects(s, h, 32, &achados) == CKR_OK && achados > 0)
    out.insert(out.end(), h, h + achados);
  funcoes_->C_FindObjectsFinal(s);
  return out;
}
