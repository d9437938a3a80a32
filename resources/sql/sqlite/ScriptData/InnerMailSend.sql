CREATE TABLE InnerMailSend (
    mailId INTEGER PRIMARY KEY AUTOINCREMENT,
    mailState int DEFAULT 0,
    mailType int DEFAULT 0,
    mailLevel int DEFAULT 0,
    mailSendRange int DEFAULT 0,
    mailSendBy varchar(100) COLLATE NOCASE NOT NULL,
    mailRecvBy varchar(100) COLLATE NOCASE NOT NULL,
    mailTitle varchar(200) COLLATE NOCASE,
    mailInfo ntext COLLATE NOCASE,
    mailCreateTime datetime,
    mailSenderIp varchar(20) COLLATE NOCASE
)
go
CREATE INDEX IX_InnerMailSend_mailSendBy ON InnerMailSend (mailSendBy)
go
