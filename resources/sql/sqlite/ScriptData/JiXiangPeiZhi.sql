CREATE TABLE JiXiangPeiZhi (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    jxhao int DEFAULT 0,
    kahao int DEFAULT 0,
    lnum int DEFAULT 0,
    PhoneNum varchar(50) COLLATE NOCASE NOT NULL,
    UserName varchar(100) COLLATE NOCASE,
    Dept varchar(100) COLLATE NOCASE,
    AgreeNum varchar(50) COLLATE NOCASE,
    BeAddFee bit DEFAULT 1,
    PortNum int DEFAULT 0,
    jfStyle int DEFAULT 0,
    CallRight int DEFAULT 0,
    strKTState varchar(50) COLLATE NOCASE,
    WakeTime datetime,
    BLockPhone bit DEFAULT 0,
    BFreeDisturb bit DEFAULT 0,
    bYingYeTing bit DEFAULT 0,
    bContinueDial bit DEFAULT 1,
    yytPrintStyle int DEFAULT 0,
    LineType int DEFAULT 0,
    PickPhoneDelay int DEFAULT 0,
    RingDetect int DEFAULT 0,
    Delay int DEFAULT 0,
    strXianXu varchar(50) COLLATE NOCASE,
    YueZuJin money DEFAULT 0,
    YueBuZhu money DEFAULT 0,
    YaJin money DEFAULT 0,
    BYaJinControl bit DEFAULT 0,
    BLeftBuZhuToZero bit DEFAULT 0,
    BGuoLvJuXiang bit DEFAULT 0,
    BShiHua bit DEFAULT 1,
    Ri int DEFAULT 21,
    BAutoYueTongJi bit DEFAULT 0,
    InitDateTime datetime
)
go
CREATE UNIQUE INDEX UX_JiXiangPeiZhi_PhoneNum ON JiXiangPeiZhi (PhoneNum)
go
CREATE INDEX IX_JiXiangPeiZhi_UserName ON JiXiangPeiZhi (UserName)
go
CREATE INDEX IX_JiXiangPeiZhi_jxhao_kahao_lnum ON JiXiangPeiZhi (jxhao, kahao, lnum)
go
