<!DOCTYPE html>
<html lang="ko">
<head>
<meta charset="euc-kr">
<title>Mivona</title>
<style>
  html, body { margin: 0; padding: 0; width: 100%; height: 100%; overflow: hidden; }
  body {
    background: linear-gradient(135deg, #ff8a3d 0%, #e2405c 100%);
    color: #fff;
    font-family: "Noto Sans CJK KR", "Noto Sans KR", sans-serif;
    display: flex; flex-direction: column; align-items: center; justify-content: center;
    text-align: center; line-height: 1.25;
  }
  .head { font-size: 10px; letter-spacing: 1px; opacity: 0.85; }
  .main { font-size: 14px; font-weight: bold; }
  .sub { font-size: 9px; opacity: 0.9; }
</style>
</head>
<body>
  <div class="head">Mivona 추천</div>
  <div class="main">이달의 뮤직비디오</div>
  <div class="sub">주크박스에 담아 보세요</div>
</body>
</html>
