CREATE TABLE RoomStateTongJi (
    Id serial PRIMARY KEY,
    kfDengJi citext,
    RoomCnt int DEFAULT 0,
    ZaiZhuCnt int DEFAULT 0,
    SanKeCnt int DEFAULT 0,
    TuanDuiCnt int DEFAULT 0,
    ZiYongCnt int DEFAULT 0,
    RepairCnt int DEFAULT 0,
    WaitCleanCnt int DEFAULT 0,
    EmptyCnt int DEFAULT 0,
    TodayYdJieZhangCnt int DEFAULT 0,
    TodayYdArrivedCnt int DEFAULT 0
)
go
