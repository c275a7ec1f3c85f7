/* SPDX-License-Identifier: BSD-3-Clause */
/* A companion DLL that breaks its contract on purpose: the companion check
 * must name each fault (wrong DLL name, a decorated name, caller clean-up
 * of a __stdcall function, callee clean-up of a cdecl one, an export the
 * headers do not declare, and every declared function it lacks). */
const char* lorvane_version(void) { return "0"; }
const char* __stdcall lorvane_status_message(int status) { return status ? "bad" : "ok"; }
double __stdcall lorvane_martingale_mu(double r, double alpha, double beta, double delta) {
    return r + alpha + beta + delta;
}
double lorvane_safe_lower(double alpha, double beta, double delta, double mu, double T, double tol) {
    return alpha + beta + delta + mu + T + tol;
}
double __stdcall lorvane_nig_pdf(double x, double alpha, double beta, double delta, double mu) {
    return x + alpha + beta + delta + mu;
}
double __stdcall lorvane_nig_price(double S, double K) { return S - K; }
