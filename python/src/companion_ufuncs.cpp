// SPDX-License-Identifier: BSD-3-Clause
// lorvane._companion: the companion library's functions for Python.
//
// Every scalar function is a NumPy ufunc with exactly the C function's
// argument types (float64; int64 for an option's kind, passed on as
// the C int), so a ufunc's
// element is the C function's double, bit for bit. NumPy broadcasts,
// casts compatible input and writes to out=; the loops hold no Python
// objects, so NumPy releases the GIL while they run. The Greeks ufunc has
// eight outputs, one per field of lorvane_greeks.
//
// The functions over a whole sample (the maximum-likelihood fit and the
// log-likelihood) are plain functions taking a one-dimensional float64
// array; they release the GIL while the C function runs.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <cfenv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "lorvane_companion.h"

namespace {

// The NumPy type of an argument: float64 for a double; for an int (an
// option's kind) int64, NumPy's default integer, so that Python integers
// and integer arrays reach the loop without a cast NumPy deems unsafe.
template <typename T>
constexpr char argumentType() {
    static_assert(std::is_same_v<T, double> || std::is_same_v<T, int>, "double or int only");
    return std::is_same_v<T, double> ? NPY_DOUBLE : NPY_INT64;
}

// The NumPy type of a result: float64, or int32 for a status code.
template <typename T>
constexpr char resultType() {
    static_assert(std::is_same_v<T, double> || std::is_same_v<T, int>, "double or int only");
    return std::is_same_v<T, double> ? NPY_DOUBLE : NPY_INT32;
}

template <typename T>
T load(const char* p);

template <>
double load<double>(const char* p) {
    double value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// An int64 kind outside the range of int becomes -1, a kind the C
// functions reject (NaN), rather than a truncated, possibly valid one.
template <>
int load<int>(const char* p) {
    std::int64_t value;
    std::memcpy(&value, p, sizeof value);
    return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : -1;
}

template <typename T>
void store(char* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

// The ufunc of a scalar function R f(A...): one loop, the C types.
template <auto f>
struct Scalar;

template <typename R, typename... A, R (*f)(A...)>
struct Scalar<f> {
    static constexpr int nin = sizeof...(A);
    static constexpr int nout = 1;
    static constexpr char types[] = {argumentType<A>()..., resultType<R>()};

    template <std::size_t... i>
    static void run(char** args, npy_intp n, const npy_intp* steps, std::index_sequence<i...>) {
        char* in[nin] = {args[i]...};
        char* out = args[nin];
        for (npy_intp k = 0; k < n; ++k) {
            store<R>(out, f(load<A>(in[i])...));
            ((in[i] += steps[i]), ...);
            out += steps[nin];
        }
    }

    // Out-of-domain arguments give NaN through the arithmetic, by design;
    // the floating-point flags they raise are cleared so that NumPy does
    // not turn them into warnings (as scipy.special does not).
    static void loop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*) {
        run(args, dimensions[0], steps, std::index_sequence_for<A...>());
        std::feclearexcept(FE_ALL_EXCEPT);
    }
};

// The Greeks: S, K, T, r, q, alpha, beta, delta, mu, limit, kind in; the
// price and the seven sensitivities out.
struct GreeksUfunc {
    static constexpr int nin = 11;
    static constexpr int nout = 8;
    static constexpr char types[] = {
        NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE,
        NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_INT64,  NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE,
        NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};

    static void loop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*) {
        char* p[nin + nout];
        for (int j = 0; j < nin + nout; ++j) p[j] = args[j];
        for (npy_intp k = 0; k < dimensions[0]; ++k) {
            double x[10];
            for (int j = 0; j < 10; ++j) x[j] = load<double>(p[j]);
            lorvane_greeks g;
            lorvane_nig_greeks(x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9],
                               load<int>(p[10]), &g);
            const double fields[nout] = {g.price, g.delta,   g.gamma,  g.theta,
                                         g.rho,   g.d_alpha, g.d_beta, g.d_delta};
            for (int j = 0; j < nout; ++j) store<double>(p[nin + j], fields[j]);
            for (int j = 0; j < nin + nout; ++j) p[j] += steps[j];
        }
        std::feclearexcept(FE_ALL_EXCEPT);
    }
};

struct UfuncEntry {
    const char* name;
    int nin, nout;
    PyUFuncGenericFunction loop;
    const char* types;
    const char* doc;
};

template <typename U>
constexpr UfuncEntry entry(const char* name, const char* doc) {
    return {name, U::nin, U::nout, U::loop, U::types, doc};
}

template <auto f>
constexpr UfuncEntry scalar(const char* name, const char* doc) {
    return entry<Scalar<f>>(name, doc);
}

const UfuncEntry entries[] = {
    // Inputs worked out for the option prices.
    scalar<lorvane_martingale_mu>("martingale_mu",
        "martingale_mu(r, alpha, beta, delta): the martingale drift per unit time."),
    scalar<lorvane_safe_upper>("safe_upper",
        "safe_upper(alpha, beta, delta, mu, T, tol): the smallest upper limit beyond\n"
        "which the horizon law and its tilted law leave at most tol."),
    scalar<lorvane_safe_lower>("safe_lower",
        "safe_lower(alpha, beta, delta, mu, T, tol): the largest lower limit below\n"
        "which the horizon law and its tilted law leave at most tol."),
    // The law as a distribution.
    scalar<lorvane_nig_pdf>("nig_pdf", "nig_pdf(x, alpha, beta, delta, mu): the density."),
    scalar<lorvane_nig_logpdf>("nig_logpdf", "nig_logpdf(x, alpha, beta, delta, mu): ln of the density."),
    scalar<lorvane_nig_cdf>("nig_cdf", "nig_cdf(x, alpha, beta, delta, mu): P(X <= x)."),
    scalar<lorvane_nig_sf>("nig_sf", "nig_sf(x, alpha, beta, delta, mu): P(X > x), from the upper tail."),
    scalar<lorvane_nig_ppf>("nig_ppf", "nig_ppf(p, alpha, beta, delta, mu): the quantile with cdf = p."),
    scalar<lorvane_nig_isf>("nig_isf", "nig_isf(p, alpha, beta, delta, mu): the quantile with sf = p."),
    scalar<lorvane_nig_mean>("nig_mean", "nig_mean(alpha, beta, delta, mu): E[X]."),
    scalar<lorvane_nig_variance>("nig_variance", "nig_variance(alpha, beta, delta, mu): Var[X]."),
    scalar<lorvane_nig_skewness>("nig_skewness", "nig_skewness(alpha, beta, delta, mu): the skewness."),
    scalar<lorvane_nig_excess_kurtosis>("nig_excess_kurtosis", "nig_excess_kurtosis(alpha, beta, delta, mu): the excess kurtosis."),
    scalar<lorvane_nig_value_at_risk>("nig_value_at_risk", "nig_value_at_risk(p, alpha, beta, delta, mu): -ppf(p)."),
    scalar<lorvane_nig_expected_shortfall>("nig_expected_shortfall", "nig_expected_shortfall(p, alpha, beta, delta, mu): -E[X | X <= ppf(p)]."),
    // Options.
    scalar<lorvane_nig_call>("nig_call",
        "nig_call(S, K, T, r, q, alpha, beta, delta, mu, upper): call price; NaN mu or\n"
        "upper is worked out."),
    scalar<lorvane_nig_put>("nig_put",
        "nig_put(S, K, T, r, q, alpha, beta, delta, mu, lower): put price; NaN mu or\n"
        "lower is worked out."),
    entry<GreeksUfunc>("nig_greeks",
        "nig_greeks(S, K, T, r, q, alpha, beta, delta, mu, limit, kind) ->\n"
        "(price, delta, gamma, theta, rho, d_alpha, d_beta, d_delta); kind 0 call, 1 put."),
    scalar<lorvane_bs_price>("bs_price",
        "bs_price(S, K, T, r, q, sigma, kind): Black-Scholes price; kind 0 call, 1 put."),
    scalar<lorvane_bs_vega>("bs_vega", "bs_vega(S, K, T, r, q, sigma): Black-Scholes vega."),
    scalar<lorvane_bs_implied_vol>("bs_implied_vol",
        "bs_implied_vol(price, S, K, T, r, q, kind): Black-Scholes implied volatility;\n"
        "NaN outside the no-arbitrage bounds."),
    scalar<lorvane_bs_implied_vol_status>("bs_implied_vol_status",
        "bs_implied_vol_status(price, S, K, T, r, q, kind): why bs_implied_vol is NaN\n"
        "(0 a number, 1 bad input, 2 below intrinsic, 3 at or above the maximum)."),
};

constexpr std::size_t entryCount = sizeof entries / sizeof entries[0];

// NumPy keeps pointers to the loop tables and the data: they live as long
// as the module.
PyUFuncGenericFunction loops[entryCount][1];
void* loopData[1] = {nullptr};

// A one-dimensional contiguous float64 array of obj (a new reference), or
// null with a Python error set.
PyArrayObject* sampleArray(PyObject* obj) {
    return reinterpret_cast<PyArrayObject*>(
        PyArray_FROMANY(obj, NPY_DOUBLE, 1, 1, NPY_ARRAY_IN_ARRAY));
}

PyObject* fitResultDict(const lorvane_nig_fit_result& r) {
    return Py_BuildValue("{s:d,s:d,s:d,s:d,s:d,s:d,s:i,s:O,s:i,s:s}", "alpha", r.alpha, "beta",
                         r.beta, "delta", r.delta, "mu", r.mu, "log_likelihood",
                         r.log_likelihood, "relative_gradient", r.relative_gradient,
                         "iterations", r.iterations, "converged",
                         r.converged ? Py_True : Py_False, "status", r.status, "message",
                         lorvane_nig_fit_status_message(r.status));
}

// nig_fit(x, start=None): the C fit of the sample x, from the sample's
// moments or from start = (alpha, beta, delta, mu), as a dict.
PyObject* nigFit(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"x", "start", nullptr};
    PyObject* sample = nullptr;
    PyObject* start = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|O:nig_fit", const_cast<char**>(keywords),
                                     &sample, &start))
        return nullptr;
    double s[4] = {0, 0, 0, 0};
    const bool fromStart = start != Py_None;
    if (fromStart && !PyArg_ParseTuple(start, "dddd:start", &s[0], &s[1], &s[2], &s[3]))
        return nullptr;
    PyArrayObject* x = sampleArray(sample);
    if (!x) return nullptr;
    const double* data = static_cast<const double*>(PyArray_DATA(x));
    const std::size_t n = static_cast<std::size_t>(PyArray_SIZE(x));
    lorvane_nig_fit_result result;
    Py_BEGIN_ALLOW_THREADS
    if (fromStart)
        lorvane_nig_fit_from(data, n, s[0], s[1], s[2], s[3], &result);
    else
        lorvane_nig_fit(data, n, &result);
    Py_END_ALLOW_THREADS
    Py_DECREF(x);
    return fitResultDict(result);
}

// nig_log_likelihood(x, alpha, beta, delta, mu): sum of ln f(x_i).
PyObject* nigLogLikelihood(PyObject*, PyObject* args) {
    PyObject* sample = nullptr;
    double alpha, beta, delta, mu;
    if (!PyArg_ParseTuple(args, "Odddd:nig_log_likelihood", &sample, &alpha, &beta, &delta, &mu))
        return nullptr;
    PyArrayObject* x = sampleArray(sample);
    if (!x) return nullptr;
    const double* data = static_cast<const double*>(PyArray_DATA(x));
    const std::size_t n = static_cast<std::size_t>(PyArray_SIZE(x));
    double value;
    Py_BEGIN_ALLOW_THREADS
    value = lorvane_nig_log_likelihood(data, n, alpha, beta, delta, mu);
    Py_END_ALLOW_THREADS
    Py_DECREF(x);
    std::feclearexcept(FE_ALL_EXCEPT);
    return PyFloat_FromDouble(value);
}

PyObject* statusMessage(PyObject*, PyObject* arg) {
    const long status = PyLong_AsLong(arg);
    if (status == -1 && PyErr_Occurred()) return nullptr;
    return PyUnicode_FromString(lorvane_status_message(static_cast<int>(status)));
}

PyObject* version(PyObject*, PyObject*) { return PyUnicode_FromString(lorvane_version()); }

PyMethodDef methods[] = {
    {"nig_fit", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(nigFit)),
     METH_VARARGS | METH_KEYWORDS,
     "nig_fit(x, start=None): maximum-likelihood fit of the sample x (a dict:\n"
     "alpha, beta, delta, mu, log_likelihood, relative_gradient, iterations,\n"
     "converged, status, message)."},
    {"nig_log_likelihood", nigLogLikelihood, METH_VARARGS,
     "nig_log_likelihood(x, alpha, beta, delta, mu): sum of ln f(x_i)."},
    {"status_message", statusMessage, METH_O,
     "status_message(status): the sentence for an options status code."},
    {"version", version, METH_NOARGS, "version(): the library's version."},
    {nullptr, nullptr, 0, nullptr}};

PyModuleDef moduleDef = {PyModuleDef_HEAD_INIT, "_companion",
                         "The lorvane companion library's functions as NumPy ufuncs.", -1,
                         methods, nullptr, nullptr, nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit__companion(void) {
    import_array();
    import_umath();
    PyObject* module = PyModule_Create(&moduleDef);
    if (!module) return nullptr;
    for (std::size_t s = 0; s < entryCount; ++s) {
        const UfuncEntry& e = entries[s];
        loops[s][0] = e.loop;
        PyObject* ufunc = PyUFunc_FromFuncAndData(loops[s], loopData, const_cast<char*>(e.types), 1,
                                                  e.nin, e.nout, PyUFunc_None, e.name, e.doc, 0);
        if (!ufunc || PyModule_AddObject(module, e.name, ufunc) < 0) {
            Py_XDECREF(ufunc);
            Py_DECREF(module);
            return nullptr;
        }
    }
    return module;
}
