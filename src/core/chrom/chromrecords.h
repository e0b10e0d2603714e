#pragma once

// Records of the chromatography files and the types of their fields.
// The records are packed little-endian structures laid out byte for byte as in
// the files; recordchecks.cpp checks every offset and size at compile time.
// Booleans are kept as bytes: a file may store any non-zero value for "true".

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the records are read byte for byte from little-endian files");

// Field types of the records.
namespace rec {
using Byte = std::uint8_t;
using Word = std::uint16_t;
using Integer = std::int32_t;
using Single = float;
using Double = double;
using Boolean = std::uint8_t;  // 0 false, anything else true
using TDateTimeValue = double; // days since 1899-12-30, fraction = time of day
static_assert(sizeof(Single) == 4 && sizeof(Double) == 8);
} // namespace rec

#pragma pack(push, 1)

// Device state block of the header.
struct INFORM_R7300 {
    rec::Byte bFlag_Set;
    rec::Byte bVer_PZU;
    rec::Word wData_PZU;
    rec::Byte bVer_FLASH;
    rec::Byte bVer_Plate;
    rec::Byte bVer_RAM;
    rec::Byte bCode_Proc;
    rec::Byte bFreq_Proc;
};
static_assert(sizeof(INFORM_R7300) == 9);

struct INFORM_R7300_ADD {
    rec::Byte bVer_Setup;
    rec::Boolean bRD_Gaz;
    rec::Boolean bRD_H2;
    rec::Boolean bRD_Air;
    rec::Boolean bRD_Col1;
    rec::Boolean bRD_Col2;
    rec::Boolean bID;
    rec::Boolean bRR_H2;
    rec::Boolean bRR_Air;
    rec::Boolean bRR4_LineH2;
    rec::Boolean bRR4_LineRD1;
    rec::Boolean bTap_Blow;
    rec::Boolean bTap_Switch;
    rec::Boolean bNo_Injector;
    rec::Boolean bNo_Detector;
};
static_assert(sizeof(INFORM_R7300_ADD) == 15);

struct INFORM_R7300_ADD2 {
    rec::Byte bFon_Min1;
    rec::Byte bFon_Min2;
    rec::Word wTime_Flame;
    rec::Byte bNum_Flame;
    rec::Byte bCoef_DTP1;
    rec::Byte bCoef_DTP2;
    rec::Byte bTemp_CloseDoor;
    rec::Byte bTime_CloseDoor;
    rec::Byte bType_Door;
    rec::Byte bType_DAC;
};
static_assert(sizeof(INFORM_R7300_ADD2) == 11);

struct INFORM_R7300_ADD3 {
    rec::Byte bLimit_ProgPress1;
    rec::Byte bLimit_ProgPress2;
};
static_assert(sizeof(INFORM_R7300_ADD3) == 2);

struct INFORM_R7300_ADD4 {
    rec::Byte bCrio_Valve;
};
static_assert(sizeof(INFORM_R7300_ADD4) == 1);

struct INFORM_R7300_ADD5 {
    rec::Byte bRange_RRG;
};
static_assert(sizeof(INFORM_R7300_ADD5) == 1);

struct INFORM_R7300_ADD6 {
    rec::Byte bCanal_Att;
};
static_assert(sizeof(INFORM_R7300_ADD6) == 1);

struct INFORM_R7300_ADD7 {
    rec::Byte bType_Sensor;
};
static_assert(sizeof(INFORM_R7300_ADD7) == 1);

struct INFORM_R7300_ADD8 {
    rec::Byte bType_RD;
};
static_assert(sizeof(INFORM_R7300_ADD8) == 1);

struct INFORM_FGC {
    rec::Byte bFlag_Set;
    rec::Word wVer_PZU;
    rec::Byte bDate_Day;
    rec::Byte bDate_Month;
    rec::Byte bDate_Year;
};
static_assert(sizeof(INFORM_FGC) == 6);

struct TAllDetCoefArray {
    rec::Double YCoef[11];
    rec::Double YCoefAdd[11];
};
static_assert(sizeof(TAllDetCoefArray) == 176);

// Chromatogram header, 12151 bytes. Its iLong_* fields give the stored sizes of the
// records of the file.
struct INFORM_CHROM {
    rec::Byte bChrom_Version; // format version; below 14 = obsolete
    char szKey_Chrom[14];
    rec::Integer iLong_DatChrom; // stored size of this header
    rec::Integer iLong_Peak;     // stored size of one peak record
    rec::Integer iLong_Ident;    // stored size of one identification record
    rec::Integer iLong_Group;    // stored size of one group record
    rec::Integer iLong_Calc;     // length of the calculation text section
    rec::Byte bType_Device;
    rec::Byte bChrom_Num;
    rec::Byte bType_MultiDet;
    rec::Byte bNumDetModule;
    rec::Byte bWork_Dets[10];
    rec::Byte bMet_ModDet[10];
    rec::Byte bBasWrk[10];
    rec::Byte bBasWrkMet[10];
    rec::Byte bNum_BasWrk; // number of signal channels
    rec::Double dOne_MV;
    rec::Single fChrom_Acp;
    char szFileMethod[260];
    char szTime[9];
    char szDate[9];
    char szNameChrom[81];
    char szCol_Name1[66];
    rec::Double dCol_Leng1;
    rec::Double dCol_Diam1;
    rec::Integer iNumProba;
    char szProba[244]; // sample description
    char szComm[366];
    char szNameMan[61]; // operator
    char szStart_AddProc[260];
    char szStart_SubChrom[260];
    rec::Double dVolume;
    rec::Double dProc_Coef1;
    rec::Double dProc_Coef2;
    rec::Double dProc_NoKnow;
    rec::Double dADCMax;
    rec::Double dTemp;
    rec::Integer iDeltaTemp;
    rec::Double dN2O2;
    rec::Double dSumN2O2;
    rec::Double dCO2H2S;
    rec::Double dNoKnow;
    rec::Double dSpirt;
    rec::Double dQStand;
    rec::Double dMassIntStd;
    rec::Double dMassMain;
    rec::Boolean bProc_AddProc;
    rec::Boolean bProc_AddCoef;
    rec::Boolean bProc_SubChrom;
    rec::Integer lSize_Method;  // length of the embedded method section
    rec::Integer iChrom_NP[10]; // per channel: index of its last peak (count − 1)
    rec::Integer iChrom_Ident;  // index of the last identification record
    rec::Integer iChrom_Group;  // index of the last group record
    rec::Double dChrom_SumPar[20];
    rec::Integer lChrom_Long; // samples per channel
    rec::Integer lChrom_Min[10];
    rec::Integer lChrom_Max[10];
    rec::Boolean bFlag_EditChrom;
    rec::Boolean bChrom_First;
    rec::Boolean bFlag_FonFiltr;
    rec::Byte bFlag_FiltrReal;
    rec::Byte bShiftDetector;
    rec::Integer iShiftDetector[10];
    rec::Byte bShowDetector[10];
    rec::Byte bWorkDetector;
    rec::Byte bDetVideo[10];
    rec::Boolean bFlag_MinusChrom;
    rec::Double dLimitX[2];
    rec::Double dLimitY[20];
    rec::Boolean bLimitX_On;
    rec::Boolean bLimitY_On;
    rec::Integer iZoom_StartTick;
    rec::Integer iZoom_EndTick;
    rec::Integer iZoom_YStart;
    rec::Integer iZoom_YEnd;
    rec::Integer iZoom_YMax;
    rec::Integer iZoom_XLong;
    rec::Boolean bZoom_IsZoomed;
    rec::Boolean bZoom_IsXZoomed;
    rec::Boolean bZoom_IsYZoomed;
    rec::Double dDensity_Benzin;
    char szDet_All[10][6];
    rec::Boolean bFlag_ChromConvert;
    rec::TDateTimeValue dtDateTime; // analysis date and time
    rec::Boolean bFlag_MiddleChrom;
    rec::Boolean bShowSelect;
    rec::Integer iShowPeakSelect;
    rec::Integer iShowCompSelect;
    rec::Integer iShowGroupSelect;
    rec::Integer iLong_Static; // stored size of one statistics record
    rec::Boolean bOut_Static;  // non-zero = statistics section present
    rec::Byte bTab_DirMethod;
    rec::Integer iPosGridPeak;
    rec::Integer iPosGridComp;
    rec::Integer iPosGridGroup;
    rec::Integer iPosGridStatic;
    rec::Double dIdent_SumPar[6];
    rec::Double dWork6[2];
    rec::Integer iLong_Journal; // stored size of one journal record
    rec::Integer iNum_Journal;  // number of journal records
    rec::Double dDensity_Oil;
    rec::Byte bTypeR7300_Gaz1;
    rec::Byte bTypeR7300_Gaz2;
    rec::Byte bTypeR7300_Gaz3;
    rec::Byte bTypeR7300_Gaz4;
    rec::Byte bTypeR5100_Gaz;
    rec::Word wColMax;
    rec::Word wDetMax;
    rec::Word wInjMax;
    rec::Word wSprDTPMax;
    rec::Word wSpr2DTPMax;
    rec::Double dAtmMin;
    rec::Byte bFlag_InPress;
    rec::Byte bFlag_RegPress1;
    rec::Byte bFlag_Reg4H2;
    rec::Byte bFlag_Reg4RD1;
    rec::Byte bFlag_Mnemo;
    rec::Byte bFlag_TypeCol[2];
    rec::Byte bGaz_Flow[2];
    rec::Byte bGaz_Down[2];
    rec::Byte bGaz_AddFlow[2];
    rec::Byte bType_GazDTP1;
    rec::Byte bType_GazDTP2;
    rec::Byte bFlag_RegPress2;
    rec::Byte bFlag_InPressH2;
    rec::Byte bFlag_InPressAir;
    rec::Byte bFlag_InPressGaz;
    rec::Double dInPress_H2;
    rec::Double dInPress_Air;
    rec::Double dInPress_Gaz;
    rec::Byte bType_GazDTP1_2;
    rec::Byte bType_GazDTP2_2;
    rec::Byte bFlag_NoAirH2;
    INFORM_R7300 stInformR7300;
    rec::Boolean bFlag_Config;
    rec::Boolean bFlag_CompareChrom;
    rec::Boolean bFlag_Flame;
    rec::Integer iFlameTime;
    rec::Double dFlameHyd;
    rec::Double dFlameAir;
    rec::Double dCoef[10];
    char szName_Conc1[61];
    char szName_Conc2[61];
    char szName_Conc3[61];
    rec::Byte bWork29[551];
    rec::Double dCoef_SME;
    rec::Word wFEUMax;
    rec::Boolean bFlag_SubChrom;
    rec::Boolean bFlag_AddChrom;
    rec::Boolean bFlag_FiltrChrom;
    rec::Boolean bFlag_InvertChrom;
    rec::Boolean bFlag_Coef;
    rec::Byte bFlag_In[10];
    char szCoef_Label[310];
    rec::Boolean bFlag_Solution;
    rec::Byte bSolut_CanMain;
    rec::Integer iSolut_MainPeak;
    rec::Boolean bFlag_TestParChrom;
    INFORM_R7300_ADD stInformR7300Add;
    rec::Boolean bFlag_RelTime;
    rec::Boolean bFlag_MetFiltr;
    char szDetSandu[18];
    rec::Boolean bFlagSandu_Det1;
    rec::Boolean bFlagSandu_Det2;
    rec::Boolean bFlagSandu_Det3;
    rec::Byte bTypeSandu_Det1;
    rec::Byte bTypeSandu_Det2;
    rec::Byte bTypeSandu_Det3;
    rec::Boolean bFlagSandu_Inj1;
    rec::Boolean bFlagSandu_Inj2;
    rec::Boolean bFlagSandu_RegPress;
    rec::Boolean bWork31;
    rec::Boolean bFlag_ShiftChrom;
    rec::Integer iErrSProc;
    char szText_Err[81];
    rec::Boolean bFlag_ChromReserve;
    rec::Byte bWork2;
    rec::Byte bWork3[3];
    INFORM_R7300_ADD2 stInformR7300Add2;
    rec::Boolean bFlag_Names;
    char szModuleDetR7300[18];
    INFORM_R7300_ADD3 stInformR7300Add3;
    rec::Integer iSampler_NumVial;
    rec::Boolean bFlag_NamesAll;
    rec::TDateTimeValue dtDateTimeInject;
    rec::TDateTimeValue dtDateTimePeakProc;
    rec::Integer iNumData_MemoCalc;
    INFORM_R7300_ADD4 stInformR7300Add4;
    rec::Boolean bFlag_IntStand;
    rec::Byte bIntStand_CanMain;
    rec::Integer iIntStand_MainPeak;
    char szDetMirel[12];
    rec::Boolean bFlagMirel_Det1;
    rec::Boolean bFlagMirel_Det2;
    rec::Byte bTypeMirel_Det1;
    rec::Byte bTypeMirel_Det2;
    INFORM_R7300_ADD5 stInformR7300Add5;
    rec::Byte bFlag_OldChromProc;
    rec::Byte bType_Column1;
    char szCol_Factory1[21];
    char szCol_AddName1[66];
    rec::Byte bNum_TabGraph;
    rec::Integer iStartData_TabGraph[10];
    rec::Integer iNumData_TabGraph[10];
    rec::Byte stTabGraph[3860];
    rec::Byte bNum_Col;
    char szCol_Name2[66];
    rec::Double dCol_Leng2;
    rec::Double dCol_Diam2;
    rec::Byte bType_Column2;
    char szCol_Factory2[21];
    char szCol_AddName2[66];
    rec::Byte bType_Calcul;
    rec::Byte bType_CalculAdd;
    rec::Byte bSize_Volume;
    rec::Boolean bZoom_DetCoefs;
    TAllDetCoefArray stZoom_DetCoefs;
    rec::Byte bModuleOnOffDet_R7300;
    INFORM_R7300_ADD6 stInformR7300Add6;
    char szName_Conc4[61];
    char szTextCalcUser_Err[81];
    INFORM_R7300_ADD7 stInformR7300Add7;
    rec::Double dGroup_SumPar[6];
    char szFileMethodGrad[260];
    INFORM_FGC stInformFGC;
    rec::Word wTapMax;
    rec::Double dInPressMax_FGC;
    rec::Double dLinePressMax_FGC;
    rec::Double dLinePressMin_FGC;
    rec::Double dCol1PressMax_FGC;
    rec::Double dCol1PressMin_FGC;
    rec::Double dTColAdmission_FGC;
    rec::Double dTDetAdmission_FGC;
    rec::Double dTTapAdmission_FGC;
    rec::Double dGasAdmission_FGC;
    rec::Double dPressGasAdmission_FGC;
    rec::Double dPressValveAdmission_FGC;
    rec::Double dShiftDTP_FGC;
    rec::Double dGasPressMax_FGC;
    rec::Double dGasPressMin_FGC;
    rec::Double dCol2PressMax_FGC;
    rec::Double dCol2PressMin_FGC;
    rec::Double dWork42[6];
    rec::Boolean bFlag_MiddleTimeChrom;
    rec::Integer iMiddle_TimeBegin;
    rec::Integer iMiddle_TimeEnd;
    rec::Byte bNum_Middle;
    char szChrom_Middle[935];
    rec::Byte bFlag_GasFlame[4];
    rec::Double dGas_HandFlame[4];
    rec::Boolean bStart_ContrGrad;
    rec::Boolean bFlag_ChromTDN;
    rec::Byte bWork77[259];
    char szProbaPlace[61]; // sample place
    rec::Byte bFireGas_On[10];
    char szFireGas_Comp[250];
    rec::Double dFireGas_Conc[10];
    rec::Double dFireGas_ConcU[10];
    rec::Boolean bFlag_GasOut;
    rec::Boolean bFlag_CalcGasOut;
    rec::Boolean bFlag_CalcGas;
    char szChrom_CalcGas[1300];
    rec::TDateTimeValue dtDateTimeProba;
    INFORM_R7300_ADD8 stInformR7300Add8;
    rec::Double dWork456[2];
};
static_assert(sizeof(INFORM_CHROM) == 12151);

// One peak, 191 bytes.
struct INFORM_PEAK {
    rec::Integer lNbpp;
    rec::Integer lBpp;
    rec::Integer lNmax;
    rec::Integer lMax;
    rec::Integer iGrbpp;
    rec::Word wStype;
    rec::Integer lEpp;
    rec::Integer lNepp;
    rec::Integer lBpp_Base;
    rec::Integer lEpp_Base;
    rec::Double dS;
    rec::Double dRetime;
    rec::Double dArea;
    rec::Double dHeight;
    rec::Double dBpp;
    rec::Double dRelVol;
    rec::Double dCHeight;
    rec::Double dCArea;
    rec::Integer iComp;
    rec::Double dIndex;
    rec::Byte bWrk1;
    rec::Double dReerrA;
    rec::Double dReerrH;
    rec::Double dVarP;
    rec::Byte bDet;
    rec::Double dKHeight;
    rec::Double dKArea;
    rec::Byte bStype2;
    rec::Double dWidth;
    rec::Double dAsymmetry;
    rec::Double dEfficiency;
    rec::Word wGroup1;
    rec::Word wGroup2;
    rec::Word wGroup3;
    rec::Word wGroup4;
    rec::Word wGroup5;
};
static_assert(sizeof(INFORM_PEAK) == 191);

// One identified component or group, 57 bytes. iComp_Index points into
// methCOMPS (components) or methGROUPS (groups) and comes from the file: check it.
struct INFORM_IDENT {
    rec::Double dConc1;       // concentration 1
    rec::Double dConc2;       // concentration 2
    rec::Double dConc3;       // concentration 3
    rec::Byte bRest[21];      // not interpreted
    rec::Integer iComp_Index; // index into methCOMPS (in ChromIdent) or methGROUPS (in ChromGroup)
    rec::Double dConc4;       // concentration 4, the calculator concentration
};
static_assert(sizeof(INFORM_IDENT) == 57);

// One processing journal line, 66 bytes.
struct INFORM_JOURNAL {
    rec::Integer lTime;
    char szName[61];
    rec::Byte bType;
};
static_assert(sizeof(INFORM_JOURNAL) == 66);

// Statistics of one identified component, 128 bytes; not interpreted.
struct INFORM_STATIC {
    rec::Byte bData[128];
};
static_assert(sizeof(INFORM_STATIC) == 128);

#pragma pack(pop)
