package android.content;

/** Compile-time stand-in for the Android SDK interface of the same name (test builds only). */
public interface DialogInterface {
    interface OnClickListener {
        void onClick(DialogInterface dialog, int which);
    }

    void dismiss();
}
