CREATE TABLE JiXiangPeiZhi (
    id serial PRIMARY KEY,
    jxhao int DEFAULT 0,
    kahao int DEFAULT 0,
    lnum int DEFAULT 0,
    PhoneNum citext NOT NULL,
    UserName citext,
    Dept citext,
    AgreeNum citext,
    BeAddFee boolean DEFAULT true,
    PortNum int DEFAULT 0,
    jfStyle int DEFAULT 0,
    CallRight int DEFAULT 0,
    strKTState citext,
    WakeTime timestamp(0),
    BLockPhone boolean DEFAULT false,
    BFreeDisturb boolean DEFAULT false,
    bYingYeTing boolean DEFAULT false,
    bContinueDial boolean DEFAULT true,
    yytPrintStyle int DEFAULT 0,
    LineType int DEFAULT 0,
    PickPhoneDelay int DEFAULT 0,
    RingDetect int DEFAULT 0,
    Delay int DEFAULT 0,
    strXianXu citext,
    YueZuJin numeric(19,4) DEFAULT 0,
    YueBuZhu numeric(19,4) DEFAULT 0,
    YaJin numeric(19,4) DEFAULT 0,
    BYaJinControl boolean DEFAULT false,
    BLeftBuZhuToZero boolean DEFAULT false,
    BGuoLvJuXiang boolean DEFAULT false,
    BShiHua boolean DEFAULT true,
    Ri int DEFAULT 21,
    BAutoYueTongJi boolean DEFAULT false,
    InitDateTime timestamp(0)
)
go
CREATE UNIQUE INDEX UX_JiXiangPeiZhi_PhoneNum ON JiXiangPeiZhi (PhoneNum)
go
CREATE INDEX IX_JiXiangPeiZhi_UserName ON JiXiangPeiZhi (UserName)
go
CREATE INDEX IX_JiXiangPeiZhi_jxhao_kahao_lnum ON JiXiangPeiZhi (jxhao, kahao, lnum)
go
