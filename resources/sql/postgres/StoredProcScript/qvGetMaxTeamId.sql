CREATE OR REPLACE FUNCTION qvGetMaxTeamId(OUT nMaxTeamId integer) AS $$
BEGIN
  SELECT greatest(coalesce((SELECT max(Tuandui_id) FROM TuanDuiHuiYiDengJi), 0),
                  coalesce((SELECT max(Tuandui_id) FROM TuanDuiHuiYiJieZhangJiLu), 0))
    INTO nMaxTeamId;
END;
$$ LANGUAGE plpgsql
go
