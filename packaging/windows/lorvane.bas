Attribute VB_Name = "lorvane"
' SPDX-License-Identifier: BSD-3-Clause
' lorvane @PROJECT_VERSION@: European call prices under the normal inverse
' Gaussian (NIG) law, and the special functions they rest on.
'
' Import this module into a workbook (VBA editor: File > Import File) and
' put lorvane.dll next to the workbook: the DLL of the same bitness as
' Office (lorvane-@PROJECT_VERSION@-win32.zip for 32-bit Office,
' -win64.zip for 64-bit). The five functions can then be called from VBA;
' NIGCALL and NIGPDF below can also be used in cells.
Option Explicit

' The five functions of lorvane.dll. Every argument is a Double passed by
' value, in this order; note that the point x comes first in pdfNIG and
' last in theIntegrand_BS_style.
#If VBA7 Then
Public Declare PtrSafe Function cdfN Lib "lorvane.dll" (ByVal x As Double) As Double
Public Declare PtrSafe Function BesselK1 Lib "lorvane.dll" (ByVal x As Double) As Double
Public Declare PtrSafe Function pdfNIG Lib "lorvane.dll" (ByVal x As Double, ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double) As Double
Public Declare PtrSafe Function theIntegrand_BS_style Lib "lorvane.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, ByVal x As Double) As Double
Public Declare PtrSafe Function NIG_Call_BS_style Lib "lorvane.dll" (ByVal S As Double, ByVal K As Double, _
    ByVal T As Double, ByVal r As Double, ByVal alpha As Double, ByVal beta As Double, _
    ByVal delta As Double, ByVal mu As Double, ByVal upper As Double) As Double
Private Declare PtrSafe Function LoadLibraryA Lib "kernel32" (ByVal fileName As String) As LongPtr
#Else
Public Declare Function cdfN Lib "lorvane.dll" (ByVal x As Double) As Double
Public Declare Function BesselK1 Lib "lorvane.dll" (ByVal x As Double) As Double
Public Declare Function pdfNIG Lib "lorvane.dll" (ByVal x As Double, ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double) As Double
Public Declare Function theIntegrand_BS_style Lib "lorvane.dll" (ByVal alpha As Double, _
    ByVal beta As Double, ByVal delta As Double, ByVal mu As Double, ByVal x As Double) As Double
Public Declare Function NIG_Call_BS_style Lib "lorvane.dll" (ByVal S As Double, ByVal K As Double, _
    ByVal T As Double, ByVal r As Double, ByVal alpha As Double, ByVal beta As Double, _
    ByVal delta As Double, ByVal mu As Double, ByVal upper As Double) As Double
Private Declare Function LoadLibraryA Lib "kernel32" (ByVal fileName As String) As Long
#End If

' Loads lorvane.dll from the workbook's folder once. The Declare lines name
' the DLL without a path; once it is loaded, they bind to it. False if the
' DLL is missing there or has the wrong bitness for this Office.
Public Function LorvaneLoaded() As Boolean
    Static loaded As Boolean
    If Not loaded Then loaded = (LoadLibraryA(ThisWorkbook.Path & "\lorvane.dll") <> 0)
    LorvaneLoaded = loaded
End Function

' Worksheet function: the European call price when the log-return per unit
' of time follows NIG(alpha, beta, delta, mu), with mu chosen so that the
' discounted price is a martingale. upper is the finite upper limit of the
' log-return (far enough out that the mass beyond it is negligible).
'   =NIGCALL(100, 100, 1, 0.05, 15, -3, 0.5, 2)
' #N/A if lorvane.dll cannot be loaded; #NUM! unless alpha > |beta| and
' alpha > |beta + 1|.
Public Function NIGCALL(S As Double, K As Double, T As Double, r As Double, alpha As Double, _
                        beta As Double, delta As Double, upper As Double) As Variant
    If Not LorvaneLoaded() Then
        NIGCALL = CVErr(xlErrNA)
    ElseIf Not (alpha > Abs(beta) And alpha > Abs(beta + 1)) Then
        NIGCALL = CVErr(xlErrNum)
    Else
        Dim mu As Double
        mu = r - delta * (Sqr(alpha * alpha - beta * beta) - Sqr(alpha * alpha - (beta + 1) * (beta + 1)))
        NIGCALL = NIG_Call_BS_style(S, K, T, r, alpha, beta, delta, mu, upper)
    End If
End Function

' Worksheet function: the NIG density at x.   =NIGPDF(0.1, 15, -3, 0.5, 0.13)
Public Function NIGPDF(x As Double, alpha As Double, beta As Double, delta As Double, _
                       mu As Double) As Variant
    If Not LorvaneLoaded() Then
        NIGPDF = CVErr(xlErrNA)
    Else
        NIGPDF = pdfNIG(x, alpha, beta, delta, mu)
    End If
End Function
