// SPDX-License-Identifier: BSD-3-Clause
// lorvane._ufuncs: the library's functions as NumPy ufuncs.
//
// Each ufunc has one loop, all doubles in and one double out; NumPy casts
// any other real input (integers, float32) to float64 first, broadcasts the
// arguments and writes to out= when given. The loops hold no Python objects,
// so NumPy releases the GIL while they run. The functions come from the
// static library: the five exports with exactly their C results, and the
// worked-out inputs, which the shared module does not export.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <cfenv>
#include <cstddef>
#include <utility>

#include "lorvane.h"
#include "lorvane_inputs.h"

namespace {

// f over n elements; the argument arrays args[0..nin) and the result
// args[nin], each with its own stride.
template <auto f, std::size_t... i>
void stridedLoop(char** args, const npy_intp* dimensions, const npy_intp* steps,
                 std::index_sequence<i...>) {
    constexpr std::size_t nin = sizeof...(i);
    const npy_intp n = dimensions[0];
    char* out = args[nin];
    const npy_intp outStep = steps[nin];
    constexpr npy_intp size = sizeof(double);
    const bool contiguous = ((steps[i] == size) && ...) && outStep == size;
    if (contiguous) {
        double* result = reinterpret_cast<double*>(out);
        for (npy_intp k = 0; k < n; ++k)
            result[k] = f(reinterpret_cast<const double*>(args[i])[k]...);
        return;
    }
    char* in[nin > 0 ? nin : 1] = {args[i]...};
    for (npy_intp k = 0; k < n; ++k) {
        *reinterpret_cast<double*>(out) = f(*reinterpret_cast<const double*>(in[i])...);
        ((in[i] += steps[i]), ...);
        out += outStep;
    }
}

// Out-of-domain arguments give NaN or infinity through the arithmetic, by
// design; the floating-point flags they raise are cleared so that NumPy does
// not turn them into warnings (as scipy.special does not).
template <auto f, std::size_t nin>
void loop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*) {
    stridedLoop<f>(args, dimensions, steps, std::make_index_sequence<nin>());
    std::feclearexcept(FE_ALL_EXCEPT);
}

double safeUpper(double alpha, double beta, double delta, double mu, double T, double tol) {
    return lorvane::safe_upper(alpha, beta, delta, mu, T, tol);
}

struct UfuncEntry {
    const char* name;
    int nin;
    PyUFuncGenericFunction loop;
    const char* doc;
};

constexpr UfuncEntry entries[] = {
// The module's exports (module/exports.inc), each with its C results.
#define LORVANE_EXPORT(name, ordinal, arity, arguments, description) \
    {#name, arity, loop<name, arity>, #name "(" arguments "): " description "."},
#include "module/exports.inc"
#undef LORVANE_EXPORT
    // The worked-out inputs.
    {"martingale_mu", 4, loop<lorvane_martingale_mu, 4>,
     "martingale_mu(r, alpha, beta, delta): the drift per unit time that makes the\n"
     "discounted price a martingale."},
    {"safe_upper", 6, loop<safeUpper, 6>,
     "safe_upper(alpha, beta, delta, mu, T, tol): the smallest upper limit beyond\n"
     "which the horizon law and its tilted law leave at most tol."},
};
constexpr std::size_t entryCount = sizeof entries / sizeof entries[0];

constexpr int largestArity() {
    int n = 0;
    for (const UfuncEntry& e : entries) n = e.nin > n ? e.nin : n;
    return n;
}

// NumPy keeps pointers to the loop tables, the type lists and the data:
// they live as long as the module.
PyUFuncGenericFunction loops[entryCount][1];
void* loopData[1] = {nullptr};
char types[entryCount][largestArity() + 1];

PyModuleDef moduleDef = {PyModuleDef_HEAD_INIT, "_ufuncs",
                         "The lorvane functions as NumPy ufuncs (float64 loops).", -1,
                         nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit__ufuncs(void) {
    import_array();
    import_umath();
    PyObject* module = PyModule_Create(&moduleDef);
    if (!module) return nullptr;
    for (std::size_t s = 0; s < entryCount; ++s) {
        const UfuncEntry& entry = entries[s];
        loops[s][0] = entry.loop;
        for (int k = 0; k <= entry.nin; ++k) types[s][k] = NPY_DOUBLE;
        PyObject* ufunc = PyUFunc_FromFuncAndData(loops[s], loopData, types[s], 1, entry.nin, 1,
                                                  PyUFunc_None, entry.name, entry.doc, 0);
        if (!ufunc || PyModule_AddObject(module, entry.name, ufunc) < 0) {
            Py_XDECREF(ufunc);
            Py_DECREF(module);
            return nullptr;
        }
    }
    return module;
}
