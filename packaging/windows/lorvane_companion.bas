Attribute VB_Name = "lorvane_companion"
' SPDX-License-Identifier: BSD-3-Clause
' lorvane @PROJECT_VERSION@: the NIG law as a distribution (distribution
' function, quantiles, value-at-risk, expected shortfall) and options beyond
' the module's call (dividend yield, puts, Greeks, implied volatility), from
' lorvane_companion.dll.
'
' Import this module into a workbook (VBA editor: File > Import File) beside
' lorvane.bas, and put lorvane_companion.dll next to the workbook: the DLL
' of the same bitness as Office, from the same zip as lorvane.dll. The
' worksheet functions below (NIGCDF ... NIGIV) can then be used in cells.
'
' Units: the law's parameters alpha, beta, delta, mu are per year for
' options (per unit of log-return for the distribution functions); rates r
' and dividend yields q are per year, continuously compounded; T is in
' years; volatilities are fractions (0.2 is 20 %).
'
' Every worksheet function gives #N/A when lorvane_companion.dll cannot be
' loaded, #NUM! when the library has no finite answer (arguments outside
' the law's domain, alpha > |beta| and delta > 0, and for options also
' alpha > |beta + 1|; a price outside the no-arbitrage bounds), and #VALUE!
' for an argument that is not a number.
Option Explicit

' The companion's scalar functions, as lorvane_options.h,
' lorvane_distribution.h and lorvane_inputs.h declare them: every Double
' by value; a C int (the option kind: 0 call, 1 put) is a Long. Pass NaN
' for mu, upper, lower or limit to have the library work it out.
#If VBA7 Then
Public Declare PtrSafe Function lorvane_martingale_mu Lib "lorvane_companion.dll" (ByVal r As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double) As Double
Public Declare PtrSafe Function lorvane_safe_upper Lib "lorvane_companion.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, ByVal T As Double, _
    ByVal tol As Double) As Double
Public Declare PtrSafe Function lorvane_nig_pdf Lib "lorvane_companion.dll" (ByVal x As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare PtrSafe Function lorvane_nig_logpdf Lib "lorvane_companion.dll" (ByVal x As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare PtrSafe Function lorvane_nig_cdf Lib "lorvane_companion.dll" (ByVal x As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare PtrSafe Function lorvane_nig_sf Lib "lorvane_companion.dll" (ByVal x As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare PtrSafe Function lorvane_nig_ppf Lib "lorvane_companion.dll" (ByVal p As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare PtrSafe Function lorvane_nig_isf Lib "lorvane_companion.dll" (ByVal p As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare PtrSafe Function lorvane_nig_mean Lib "lorvane_companion.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double) As Double
Public Declare PtrSafe Function lorvane_nig_variance Lib "lorvane_companion.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double) As Double
Public Declare PtrSafe Function lorvane_nig_skewness Lib "lorvane_companion.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double) As Double
Public Declare PtrSafe Function lorvane_nig_excess_kurtosis Lib "lorvane_companion.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double) As Double
Public Declare PtrSafe Function lorvane_nig_value_at_risk Lib "lorvane_companion.dll" (ByVal p As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare PtrSafe Function lorvane_nig_expected_shortfall Lib "lorvane_companion.dll" (ByVal p As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare PtrSafe Function lorvane_nig_call Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal upper As Double) As Double
Public Declare PtrSafe Function lorvane_nig_put Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal lower As Double) As Double
Public Declare PtrSafe Function lorvane_safe_lower Lib "lorvane_companion.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, ByVal T As Double, _
    ByVal tol As Double) As Double
Public Declare PtrSafe Function lorvane_nig_delta Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare PtrSafe Function lorvane_nig_gamma Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare PtrSafe Function lorvane_nig_theta Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare PtrSafe Function lorvane_nig_rho Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare PtrSafe Function lorvane_nig_d_alpha Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare PtrSafe Function lorvane_nig_d_beta Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare PtrSafe Function lorvane_nig_d_delta Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare PtrSafe Function lorvane_bs_price Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal sigma As Double, ByVal kind As Long) As Double
Public Declare PtrSafe Function lorvane_bs_vega Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal sigma As Double) As Double
Public Declare PtrSafe Function lorvane_bs_implied_vol Lib "lorvane_companion.dll" (ByVal price As Double, _
    ByVal S As Double, ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal kind As Long) As Double
Public Declare PtrSafe Function lorvane_bs_implied_vol_status Lib "lorvane_companion.dll" (ByVal price As Double, _
    ByVal S As Double, ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal kind As Long) As Long
Private Declare PtrSafe Function LoadLibraryA Lib "kernel32" (ByVal fileName As String) As LongPtr
Private Declare PtrSafe Sub RtlMoveMemory Lib "kernel32" (ByRef destination As Any, ByRef source As Any, _
    ByVal length As LongPtr)
#Else
Public Declare Function lorvane_martingale_mu Lib "lorvane_companion.dll" (ByVal r As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double) As Double
Public Declare Function lorvane_safe_upper Lib "lorvane_companion.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, ByVal T As Double, _
    ByVal tol As Double) As Double
Public Declare Function lorvane_nig_pdf Lib "lorvane_companion.dll" (ByVal x As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare Function lorvane_nig_logpdf Lib "lorvane_companion.dll" (ByVal x As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare Function lorvane_nig_cdf Lib "lorvane_companion.dll" (ByVal x As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare Function lorvane_nig_sf Lib "lorvane_companion.dll" (ByVal x As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare Function lorvane_nig_ppf Lib "lorvane_companion.dll" (ByVal p As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare Function lorvane_nig_isf Lib "lorvane_companion.dll" (ByVal p As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare Function lorvane_nig_mean Lib "lorvane_companion.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double) As Double
Public Declare Function lorvane_nig_variance Lib "lorvane_companion.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double) As Double
Public Declare Function lorvane_nig_skewness Lib "lorvane_companion.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double) As Double
Public Declare Function lorvane_nig_excess_kurtosis Lib "lorvane_companion.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double) As Double
Public Declare Function lorvane_nig_value_at_risk Lib "lorvane_companion.dll" (ByVal p As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare Function lorvane_nig_expected_shortfall Lib "lorvane_companion.dll" (ByVal p As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, _
    ByVal mu As Double) As Double
Public Declare Function lorvane_nig_call Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal upper As Double) As Double
Public Declare Function lorvane_nig_put Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal lower As Double) As Double
Public Declare Function lorvane_safe_lower Lib "lorvane_companion.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, ByVal T As Double, _
    ByVal tol As Double) As Double
Public Declare Function lorvane_nig_delta Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare Function lorvane_nig_gamma Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare Function lorvane_nig_theta Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare Function lorvane_nig_rho Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare Function lorvane_nig_d_alpha Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare Function lorvane_nig_d_beta Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare Function lorvane_nig_d_delta Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal alpha As Double, ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, _
    ByVal limit As Double, ByVal kind As Long) As Double
Public Declare Function lorvane_bs_price Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal sigma As Double, ByVal kind As Long) As Double
Public Declare Function lorvane_bs_vega Lib "lorvane_companion.dll" (ByVal S As Double, _
    ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal sigma As Double) As Double
Public Declare Function lorvane_bs_implied_vol Lib "lorvane_companion.dll" (ByVal price As Double, _
    ByVal S As Double, ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal kind As Long) As Double
Public Declare Function lorvane_bs_implied_vol_status Lib "lorvane_companion.dll" (ByVal price As Double, _
    ByVal S As Double, ByVal K As Double, ByVal T As Double, ByVal r As Double, ByVal q As Double, _
    ByVal kind As Long) As Long
Private Declare Function LoadLibraryA Lib "kernel32" (ByVal fileName As String) As Long
Private Declare Sub RtlMoveMemory Lib "kernel32" (ByRef destination As Any, ByRef source As Any, _
    ByVal length As Long)
#End If

Private Const CALL_KIND As Long = 0
Private Const PUT_KIND As Long = 1

' Loads lorvane_companion.dll from the workbook's folder once; the Declare
' lines then bind to it. False if it is missing there or has the wrong
' bitness for this Office.
Public Function CompanionLoaded() As Boolean
    Static loaded As Boolean
    If Not loaded Then loaded = (LoadLibraryA(ThisWorkbook.Path & "\lorvane_companion.dll") <> 0)
    CompanionLoaded = loaded
End Function

' NaN, which tells the library to work an input out (VBA has no literal).
Private Function NotANumber() As Double
    Dim words(1) As Long, value As Double
    words(1) = &H7FF80000
    RtlMoveMemory value, words(0), 8
    NotANumber = value
End Function

' A result as a cell shows it: the number, or #NUM! for NaN or an infinity
' (the exponent bits all set).
Private Function AsCell(ByVal value As Double) As Variant
    Dim words(1) As Long
    RtlMoveMemory words(0), value, 8
    If (words(1) And &H7FF00000) = &H7FF00000 Then
        AsCell = CVErr(xlErrNum)
    Else
        AsCell = value
    End If
End Function

' An optional input: NaN (worked out by the library) when it is omitted or
' an empty cell, else its number.
Private Function Given(v As Variant) As Double
    Dim value As Variant
    If IsMissing(v) Then
        Given = NotANumber()
        Exit Function
    End If
    If IsObject(v) Then value = v.Value Else value = v
    If IsEmpty(value) Then Given = NotANumber() Else Given = CDbl(value)
End Function

' "call" or "put" (or c, p; any case) as the library's option kind; an
' error 13 (type mismatch, #VALUE!) for anything else.
Private Function KindOf(ByVal kind As String) As Long
    Select Case LCase$(Trim$(kind))
        Case "call", "c"
            KindOf = CALL_KIND
        Case "put", "p"
            KindOf = PUT_KIND
        Case Else
            Err.Raise 13, "lorvane_companion", "kind is ""call"" or ""put"", not """ & kind & """"
    End Select
End Function

' P(X <= x) for X ~ NIG(alpha, beta, delta, mu).   =NIGCDF(-0.05, 15, -3, 0.5, 0.1)
Public Function NIGCDF(x As Double, alpha As Double, beta As Double, delta As Double, _
    Optional mu As Double = 0) As Variant
    NIGCDF = CVErr(xlErrNA)
    If Not CompanionLoaded() Then Exit Function
    On Error GoTo failed
    NIGCDF = AsCell(lorvane_nig_cdf(x, alpha, beta, delta, mu))
    Exit Function
failed:
    NIGCDF = CVErr(xlErrValue)
End Function

' P(X > x), from the upper tail itself: keeps its digits where NIGCDF shows 1.
'   =NIGSF(0.8, 15, -3, 0.5, 0.1)
Public Function NIGSF(x As Double, alpha As Double, beta As Double, delta As Double, _
    Optional mu As Double = 0) As Variant
    NIGSF = CVErr(xlErrNA)
    If Not CompanionLoaded() Then Exit Function
    On Error GoTo failed
    NIGSF = AsCell(lorvane_nig_sf(x, alpha, beta, delta, mu))
    Exit Function
failed:
    NIGSF = CVErr(xlErrValue)
End Function

' The quantile x with P(X <= x) = p.   =NIGPPF(0.01, 15, -3, 0.5, 0.1)
Public Function NIGPPF(p As Double, alpha As Double, beta As Double, delta As Double, _
    Optional mu As Double = 0) As Variant
    NIGPPF = CVErr(xlErrNA)
    If Not CompanionLoaded() Then Exit Function
    On Error GoTo failed
    NIGPPF = AsCell(lorvane_nig_ppf(p, alpha, beta, delta, mu))
    Exit Function
failed:
    NIGPPF = CVErr(xlErrValue)
End Function

' The upper quantile x with P(X > x) = p (for p near 0: more digits than
' NIGPPF(1 - p)).   =NIGISF(0.01, 15, -3, 0.5, 0.1)
Public Function NIGISF(p As Double, alpha As Double, beta As Double, delta As Double, _
    Optional mu As Double = 0) As Variant
    NIGISF = CVErr(xlErrNA)
    If Not CompanionLoaded() Then Exit Function
    On Error GoTo failed
    NIGISF = AsCell(lorvane_nig_isf(p, alpha, beta, delta, mu))
    Exit Function
failed:
    NIGISF = CVErr(xlErrValue)
End Function

' Value-at-risk at level p of a return X ~ NIG: -NIGPPF(p), the loss
' exceeded with probability p (p = 0.01 for the 99 % VaR).
'   =NIGVAR(0.01, 15, -3, 0.5, 0.1)
Public Function NIGVAR(p As Double, alpha As Double, beta As Double, delta As Double, _
    Optional mu As Double = 0) As Variant
    NIGVAR = CVErr(xlErrNA)
    If Not CompanionLoaded() Then Exit Function
    On Error GoTo failed
    NIGVAR = AsCell(lorvane_nig_value_at_risk(p, alpha, beta, delta, mu))
    Exit Function
failed:
    NIGVAR = CVErr(xlErrValue)
End Function

' Expected shortfall at level p: the mean loss in the worst fraction p of
' outcomes, -E[X | X <= NIGPPF(p)]; at least NIGVAR(p).
'   =NIGES(0.01, 15, -3, 0.5, 0.1)
Public Function NIGES(p As Double, alpha As Double, beta As Double, delta As Double, _
    Optional mu As Double = 0) As Variant
    NIGES = CVErr(xlErrNA)
    If Not CompanionLoaded() Then Exit Function
    On Error GoTo failed
    NIGES = AsCell(lorvane_nig_expected_shortfall(p, alpha, beta, delta, mu))
    Exit Function
failed:
    NIGES = CVErr(xlErrValue)
End Function

' European call on a spot S paying a continuous dividend yield q, when the
' log-return per year follows NIG(alpha, beta, delta, mu). mu omitted: the
' martingale drift for r - q; upper omitted: where the law leaves 1e-12.
'   =NIGCALLQ(100, 100, 1, 0.05, 0.02, 15, -3, 0.5)
Public Function NIGCALLQ(S As Double, K As Double, T As Double, r As Double, q As Double, alpha As Double, _
    beta As Double, delta As Double, Optional mu As Variant, Optional upper As Variant) As Variant
    NIGCALLQ = CVErr(xlErrNA)
    If Not CompanionLoaded() Then Exit Function
    On Error GoTo failed
    NIGCALLQ = AsCell(lorvane_nig_call(S, K, T, r, q, alpha, beta, delta, Given(mu), Given(upper)))
    Exit Function
failed:
    NIGCALLQ = CVErr(xlErrValue)
End Function

' European put, as NIGCALLQ (lower omitted: where the law leaves 1e-12
' below it).   =NIGPUT(100, 100, 1, 0.05, 0.02, 15, -3, 0.5)
Public Function NIGPUT(S As Double, K As Double, T As Double, r As Double, q As Double, alpha As Double, _
    beta As Double, delta As Double, Optional mu As Variant, Optional lower As Variant) As Variant
    NIGPUT = CVErr(xlErrNA)
    If Not CompanionLoaded() Then Exit Function
    On Error GoTo failed
    NIGPUT = AsCell(lorvane_nig_put(S, K, T, r, q, alpha, beta, delta, Given(mu), Given(lower)))
    Exit Function
failed:
    NIGPUT = CVErr(xlErrValue)
End Function

' The delta dV/dS of a call or put (kind "call", the default, or "put"),
' priced as NIGCALLQ and NIGPUT price it.
' With mu omitted the drift follows r and q (rho includes it); limit is the
' upper limit of a call, the lower of a put.
'   =NIGDELTA(100, 100, 1, 0.05, 0.02, 15, -3, 0.5, "put")
Public Function NIGDELTA(S As Double, K As Double, T As Double, r As Double, q As Double, alpha As Double, _
    beta As Double, delta As Double, Optional kind As String = "call", _
    Optional mu As Variant, Optional limit As Variant) As Variant
    NIGDELTA = CVErr(xlErrNA)
    If Not CompanionLoaded() Then Exit Function
    On Error GoTo failed
    NIGDELTA = AsCell(lorvane_nig_delta(S, K, T, r, q, alpha, beta, delta, Given(mu), Given(limit), _
        KindOf(kind)))
    Exit Function
failed:
    NIGDELTA = CVErr(xlErrValue)
End Function

' The gamma d2V/dS2 of a call or put (kind "call", the default, or "put"),
' priced as NIGCALLQ and NIGPUT price it.
'   =NIGGAMMA(100, 100, 1, 0.05, 0.02, 15, -3, 0.5)
Public Function NIGGAMMA(S As Double, K As Double, T As Double, r As Double, q As Double, alpha As Double, _
    beta As Double, delta As Double, Optional kind As String = "call", _
    Optional mu As Variant, Optional limit As Variant) As Variant
    NIGGAMMA = CVErr(xlErrNA)
    If Not CompanionLoaded() Then Exit Function
    On Error GoTo failed
    NIGGAMMA = AsCell(lorvane_nig_gamma(S, K, T, r, q, alpha, beta, delta, Given(mu), Given(limit), _
        KindOf(kind)))
    Exit Function
failed:
    NIGGAMMA = CVErr(xlErrValue)
End Function

' The theta -dV/dT of a call or put (kind "call", the default, or "put"),
' per year (divide by 365 for a calendar day), priced as NIGCALLQ and NIGPUT
' price it.
'   =NIGTHETA(100, 100, 1, 0.05, 0.02, 15, -3, 0.5)
Public Function NIGTHETA(S As Double, K As Double, T As Double, r As Double, q As Double, alpha As Double, _
    beta As Double, delta As Double, Optional kind As String = "call", _
    Optional mu As Variant, Optional limit As Variant) As Variant
    NIGTHETA = CVErr(xlErrNA)
    If Not CompanionLoaded() Then Exit Function
    On Error GoTo failed
    NIGTHETA = AsCell(lorvane_nig_theta(S, K, T, r, q, alpha, beta, delta, Given(mu), Given(limit), _
        KindOf(kind)))
    Exit Function
failed:
    NIGTHETA = CVErr(xlErrValue)
End Function

' The rho dV/dr of a call or put (kind "call", the default, or "put"), per
' unit of rate (divide by 100 for 1 %), priced as NIGCALLQ and NIGPUT price
' it.
'   =NIGRHO(100, 100, 1, 0.05, 0.02, 15, -3, 0.5)
Public Function NIGRHO(S As Double, K As Double, T As Double, r As Double, q As Double, alpha As Double, _
    beta As Double, delta As Double, Optional kind As String = "call", _
    Optional mu As Variant, Optional limit As Variant) As Variant
    NIGRHO = CVErr(xlErrNA)
    If Not CompanionLoaded() Then Exit Function
    On Error GoTo failed
    NIGRHO = AsCell(lorvane_nig_rho(S, K, T, r, q, alpha, beta, delta, Given(mu), Given(limit), _
        KindOf(kind)))
    Exit Function
failed:
    NIGRHO = CVErr(xlErrValue)
End Function

' The Black-Scholes implied volatility of a call or put price (kind "call",
' the default, or "put"); #NUM! for a price outside the no-arbitrage bounds
' (below the intrinsic value, or at least the spot's or strike's present value).
'   =NIGIV(NIGCALLQ(100, 110, 1, 0.05, 0.02, 15, -3, 0.5), 100, 110, 1, 0.05, 0.02)
Public Function NIGIV(price As Double, S As Double, K As Double, T As Double, r As Double, _
    Optional q As Double = 0, Optional kind As String = "call") As Variant
    NIGIV = CVErr(xlErrNA)
    If Not CompanionLoaded() Then Exit Function
    On Error GoTo failed
    NIGIV = AsCell(lorvane_bs_implied_vol(price, S, K, T, r, q, KindOf(kind)))
    Exit Function
failed:
    NIGIV = CVErr(xlErrValue)
End Function
